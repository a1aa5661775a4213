#!/usr/bin/env bash
# The main job: build everything, write a fresh workbook from the template,
# fill in the demo road, run the commands of the command bar on it through
# vialtrak, and show what they wrote. Everything lands in build/demo/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root"/scripts/setup.sh "$root/build"

vialtrak="$root/build/cli/vialtrak"
demo="$root/build/demo"
book="$demo/road.xlsx"
mkdir -p "$demo"
rm -f "$demo/163.dxf" "$demo/plan.dxf" "$demo/road.sh" "$demo/points.dxf" "$demo/road.xml" "$demo/points.csv" \
  "$demo/points.dat"

step() { printf '\n== %s\n' "$1"; }

step "新建工作簿并填入示范公路"
"$vialtrak" new "$book" --force
"$vialtrak" fill "$book" "$root/tests/data/demo/road.tsv"

step "采集数据, 单点计算, 计算桩号绘制路线, 批量XYZ计算, 批量反算, 结构物计算"
"$vialtrak" run "$book" ReloadData CalcOnePoint AutoCalcZh CalcPoints FClalpoints Clacobject

step "连拱隧道超欠挖 (隧道断面计算) 和隧道断面图"
"$vialtrak" fill "$book" "$root/tests/data/demo/tunnel.tsv"
"$vialtrak" run "$book" TunnelArch TunnelDrawing --file "$demo/tunnel.dxf"

step "边坡放样 (K1+185 至 K1+245 的填方坡脚和挖方坡顶)"
"$vialtrak" fill "$book" "$root/tests/data/demo/slope.tsv"
"$vialtrak" run "$book" SlopeStake

step "绘制平面图, 保存数据库"
"$vialtrak" run "$book" AutoDrawPlan CloseDateBase --file "$demo/plan.dxf" --file "$demo/road.sh"

step "导线参数, 平差计算, 展点成图 (控制点附合导线)"
"$vialtrak" fill "$book" "$root/tests/data/demo/traverse.tsv"
"$vialtrak" run "$book" GuideLine PATB DrawConnectPoint --file "$demo/points.dxf"

step "导出 LandXML 和放样点, 再把 LandXML 导入一个新工作簿"
"$vialtrak" landxml-export "$book" "$demo/road.xml"
"$vialtrak" export-points "$book" "$demo/points.csv"
"$vialtrak" export-points "$book" "$demo/points.dat" --format cass
"$vialtrak" new "$demo/imported.xlsx" --force
"$vialtrak" landxml-import "$demo/imported.xlsx" "$demo/road.xml"
"$vialtrak" show "$demo/imported.xlsx" 曲线要素表 A1:K12
cat "$demo/points.csv"

step "交点法转线元: 示范公路的交点表 (设计图的直线、曲线及转角表) 在新工作簿 pi.xlsx 中转成线元"
"$vialtrak" new "$demo/pi.xlsx" --force
"$vialtrak" fill "$demo/pi.xlsx" "$root/tests/data/demo/pi.tsv"
"$vialtrak" run "$demo/pi.xlsx" PiToElements
"$vialtrak" show "$demo/pi.xlsx" 交点法 A2:R6
"$vialtrak" show "$demo/pi.xlsx" 曲线要素表 A3:B6
"$vialtrak" show "$demo/pi.xlsx" 曲线要素表 F2:H11

step "单点XYZ计算 (曲线要素表 A12:B17)"
"$vialtrak" show "$book" 曲线要素表 A12:B17
step "成果表, 前 12 行"
"$vialtrak" show "$book" 成果表 A1:H14
step "批量XYZ计算"
"$vialtrak" show "$book" 批量XYZ计算 A3:J11
step "批量反算"
"$vialtrak" show "$book" 批量反算 A2:D7
step "结构物计算"
"$vialtrak" show "$book" 结构物计算 A1:H8
step "隧道断面计算"
"$vialtrak" show "$book" 隧道断面计算 A2:J14
step "隧道断面图的断面表"
"$vialtrak" show "$book" 隧道断面计算 Q2:W12

step "边坡放样"
"$vialtrak" show "$book" 边坡放样 A3:L11
"$vialtrak" show "$book" 边坡放样 N3:AC4

step "导线计算"
"$vialtrak" show "$book" 导线计算 A2:L12
"$vialtrak" show "$book" 导线计算 N8:O16

step "写出的文件"
ls -l "$book" "$demo/163.dxf" "$demo/plan.dxf" "$demo/tunnel.dxf" "$demo/road.sh" "$demo/points.dxf" "$demo/road.xml" \
  "$demo/points.csv" "$demo/points.dat"
