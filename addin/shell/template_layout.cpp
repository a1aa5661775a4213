#include "shell/template_layout.hpp"

namespace vialtrak {
namespace {

// ---- "曲线要素表": route name, start parameters, horizontal elements,
// profile, cross slopes, route stations with half-widths, single point.
constexpr ColumnWidth kCurveWidths[] = {
    {"A", 19.38}, {"B", 15.38}, {"C", 6.50}, {"D", 9.62}, {"E", 7.25}, {"F", 10.25}, {"G", 12.62},
    {"H", 12.75}, {"I", 10.88}, {"J", 9.75}, {"K", 9.75}, {"L", 12.88}, {"M", 8.12}, {"N", 7.75},
};
constexpr std::string_view kCurveMerges[] = {"A1:A2", "C1:E1", "F1:H1", "I1:K1", "L1:N1", "A11:B11"};
constexpr LabelCell kCurveLabels[] = {
    {"A1", "线路名称"},
    {"C1", "计算绘制线路图"},
    {"C2", "左幅"},
    {"D2", "桩号"},
    {"E2", "右幅"},
    {"F1", "平曲线要素"},
    {"F2", "线元长L（m）"},
    {"G2", "起点曲率k1"},
    {"H2", "终点曲率k2"},
    {"I1", "纵断面数据"},
    {"I2", "变坡点桩号"},
    {"J2", "变坡点高程"},
    {"K2", "竖曲线半径"},
    {"L1", "横坡数据"},
    {"L2", "横坡变化点桩号"},
    {"M2", "左幅横坡"},
    {"N2", "右幅横坡"},
    {"A3", "起点X"},
    {"A4", "起点Y"},
    {"A5", "起点桩号"},
    {"A6", "起点方位角(度.分秒)"},
    {"A7", "断链桩号"},
    {"A8", "断链长度（m）"},
    {"A9", "中央分隔带半宽"},
    {"A10", "桩号间距d（m）"},
    {"A11", "单点XYZ计算"},
    {"A12", "已知桩号"},
    {"B12", "计算点X"},
    {"A14", "已知偏距"},
    {"B14", "计算点Y"},
    {"A16", "已知偏角（度.分秒）"},
    {"B16", "计算点切线W"},
    // B1 and B2, beside "线路名称", are the route name's free-text cells and
    // start empty.
};

// ---- "成果表": one row per station from row 3.
constexpr ColumnWidth kResultWidths[] = {{"A:H", 15.12}};
constexpr std::string_view kResultMerges[] = {"A1:A2", "B1:C1", "D1:E1", "F1:G1", "H1:H2"};
constexpr LabelCell kResultLabels[] = {
    {"A1", "桩号"},
    {"B1", "左边线"},
    {"B2", "X"},
    {"C2", "Y"},
    {"D1", "中线"},
    {"D2", "X"},
    {"E2", "Y"},
    {"F1", "右边线"},
    {"F2", "X"},
    {"G2", "Y"},
    {"H1", "计算点切线W(度.分秒)"},
};

// ---- "批量XYZ计算": the instrument setup point in row 2, points from row 4.
constexpr ColumnWidth kBatchXyzWidths[] = {
    {"A", 11.62}, {"B:C", 10.12}, {"D", 14.00}, {"E", 13.38}, {"F", 10.38},
    {"G", 7.88}, {"H", 12.12}, {"I", 15.00}, {"J", 14.00},
};
// D2:E2 and F2:H2 are the input cells of the setup point's x and y.
constexpr std::string_view kBatchXyzMerges[] = {"A1:J1", "A2:C2", "D2:E2", "F2:H2"};
constexpr LabelCell kBatchXyzLabels[] = {
    {"A1", "批量XYZ计算"},
    {"A2", "测站点（x,y）→"},
    {"I2", "距路面顶高±Δh→"},
    {"A3", "桩号"},
    {"B3", "偏距（m)"},
    {"C3", "偏角(a)"},
    {"D3", "X"},
    {"E3", "Y"},
    {"F3", "设计Z"},
    {"G3", "横坡(%)"},
    {"H3", "方位角W(度)"},
    {"I3", "距离"},
    {"J3", "方位角"},
};

// ---- "批量反算": measured points from row 3.
constexpr ColumnWidth kBatchInverseWidths[] = {{"A", 14.25}, {"B", 15.38}, {"C:D", 14.38}};
constexpr std::string_view kBatchInverseMerges[] = {"A1:D1"};
constexpr LabelCell kBatchInverseLabels[] = {
    {"A1", "批量反算"},
    {"A2", "实测X"},
    {"B2", "实测Y"},
    {"C2", "桩号"},
    {"D2", "偏距（m)"},
};

// ---- "结构物计算": inputs in rows 2-3, the nine set-out points in C6:H8.
constexpr ColumnWidth kStructureWidths[] = {{"A:H", 15.62}};
constexpr std::string_view kStructureMerges[] = {"A1:H1", "A5:B5", "C5:D5", "E5:F5", "G5:H5"};
constexpr LabelCell kStructureLabels[] = {
    {"A1", "结构物计算"},
    {"A2", "桩  号"},
    {"C2", "夹角α"},
    {"E2", "夹角β"},
    {"G2", "切线方位角"},
    {"A3", "距离D1"},
    {"C3", "距离D2"},
    {"E3", "距离D3"},
    {"G3", "距离D4"},
    {"C5", "左侧(X/Y)"},
    {"E5", "中间(X/Y)"},
    {"G5", "右侧(X/Y)"},
    {"A6", "大桩号(C G D)"},
    {"A7", "中  线(A O B)"},
    {"A8", "小桩号(E H F)"},
    // H2, beside "切线方位角", stays empty: no command reads or writes it.
};
// The template opens with a worked example: station, α, β, D1, D2, D3.
constexpr NumberCell kStructureNumbers[] = {
    {"B2", 30000}, {"D2", 60}, {"F2", 90}, {"B3", -25.01}, {"D3", 24.99}, {"F3", 6},
};
// D4 equals D3 unless the user overwrites it.
constexpr FormulaCell kStructureFormulas[] = {{"H3", "=F3", 6}};

// ---- "隧道断面计算": measured points in A:C, results in D:J, the design
// section in K3:O10, the support table from row 13 (the tunnel commands).
constexpr ColumnWidth kTunnelWidths[] = {
    {"A", 10.88}, {"B", 10.62}, {"C", 8.62}, {"D", 10.38}, {"E", 8.12}, {"F", 9.00}, {"G", 7.38},
    {"H", 7.00}, {"I", 9.00}, {"J", 8.88}, {"K:L", 11.12}, {"M", 14.50}, {"N", 11.12}, {"O", 11.25},
};
constexpr std::string_view kTunnelMerges[] = {"A1:J1", "K1:O1", "N2:O2", "K11:O11"};
constexpr LabelCell kTunnelLabels[] = {
    {"A1", "隧道断面计算"},
    {"K1", "隧道设计参数"},
    {"A2", "实测X"},
    {"B2", "实测Y"},
    {"C2", "实测Z"},
    {"D2", "桩号(K)"},
    {"E2", "隧道（X）"},
    {"F2", "隧道（Y）"},
    {"G2", "R（实）"},
    {"H2", "R(设)"},
    {"I2", "偏差(cm)"},
    {"J2", "围岩类型"},
    {"K2", "拱部半径(R1)"},
    {"L2", "边墙半径(R2)"},
    {"M2", "测设中线至隧中横向距离(D1)"},
    {"N2", "坐标原点至设计高差"},
    {"K4", "R1（X坐标）"},
    {"M4", "R2 (X坐标左→右）"},
    {"K5", "R1(Y坐标)"},
    {"M5", "R2（Y坐标左→右）"},
    {"K6", "加宽段参数"},
    {"L6", "中线至隧中(D2)"},
    {"N6", "拱部半径(R3)"},
    {"K7", "R3（X坐标）"},
    {"M7", "R2 (X坐标左→右）"},
    {"K8", "R3（Y坐标）"},
    {"M8", "R2（Y坐标左→右）"},
    {"K9", "R1（X坐标）左"},
    {"M9", "加宽起点桩号"},
    {"O9", "R3转角（度）"},
    {"K10", "R1（Y坐标）左"},
    {"M10", "加宽止点桩号"},
    {"K11", "支护参数"},
    {"K12", "围岩类型"},
    {"L12", "起点桩号"},
    {"M12", "止点桩号"},
    {"N12", "二衬厚度(m)"},
    {"O12", "变形(m)"},
};

// D station, E/F the point in the section and G/H the radii in metres, I the
// deviation in centimetres; J, the rock class, as it is typed.
constexpr NumberFormat kTunnelFormats[] = {
    {"D", number_formats::kStation},
    {"E:H", number_formats::kMetres},
    {"I", number_formats::kCentimetres},
};

// ---- "导线计算": stations from row 3 (name, left angle, distance to the
// next station, X and Y of the known ones), results beside them; the
// a-priori precision and the limits in O2:O6, the closures in O8:O16.
constexpr ColumnWidth kTraverseWidths[] = {
    {"A", 10.00}, {"B", 17.00}, {"C", 10.00}, {"D:E", 13.00}, {"F", 15.00}, {"G:H", 13.00},
    {"I", 14.00}, {"J:K", 18.00}, {"L", 19.00}, {"M", 3.00}, {"N", 24.00}, {"O", 13.00},
};
constexpr std::string_view kTraverseMerges[] = {"A1:L1"};
constexpr LabelCell kTraverseLabels[] = {
    {"A1", "导线计算"},
    {"A2", "点名"},
    {"B2", "观测左角(度.分秒)"},
    {"C2", "边长(m)"},
    {"D2", "X"},
    {"E2", "Y"},
    {"F2", "方位角(度.分秒)"},
    {"G2", "平差后X"},
    {"H2", "平差后Y"},
    {"I2", "点位中误差(mm)"},
    {"J2", "误差椭圆长半轴(mm)"},
    {"K2", "误差椭圆短半轴(mm)"},
    {"L2", "长半轴方位(度.分秒)"},
    {"N2", "测角中误差(秒)"},
    {"N3", "测距固定误差(mm)"},
    {"N4", "测距比例误差(ppm)"},
    {"N5", "角度闭合差限差系数(秒)"},
    {"N6", "全长相对闭合差限差(1/K)"},
    {"N8", "导线类型"},
    {"N9", "角度闭合差(秒)"},
    {"N10", "角度闭合差限差(秒)"},
    {"N11", "fx(mm)"},
    {"N12", "fy(mm)"},
    {"N13", "全长闭合差(mm)"},
    {"N14", "全长相对闭合差"},
    {"N15", "单位权中误差"},
    {"N16", "结论"},
};
// The precision of a total station of 5″ and 2 mm + 2 ppm, and the limits
// of a class-one traverse for road control.
constexpr NumberCell kTraverseNumbers[] = {{"O2", 5}, {"O3", 2}, {"O4", 2}, {"O5", 10}, {"O6", 15000}};

// Adjusted coordinates and the error ellipses; the closures in seconds and
// millimetres, the standard deviation of unit weight to two decimals. The
// azimuths in F and L are DD.MMSS numbers and keep every digit.
constexpr NumberFormat kTraverseFormats[] = {
    {"G:H", number_formats::kCoordinate},
    {"I:K", number_formats::kMillimetres},
    {"O9:O10", number_formats::kSeconds},
    {"O11:O13", number_formats::kMillimetres},
    {"O15", "0.00"},
};

// ---- "交点法": the start point, the PIs and the end point from row 3 (name,
// X, Y, radius, the two transition lengths), the curve values of every PI
// beside them; the start station in U2.
constexpr ColumnWidth kPiWidths[] = {
    {"A", 8.00},  {"B:C", 14.00}, {"D", 10.00}, {"E:F", 21.00}, {"G", 14.00}, {"H", 12.00},
    {"I:L", 10.00}, {"M:Q", 12.00}, {"R", 10.00}, {"S", 3.00},   {"T", 10.00}, {"U", 12.00},
};
constexpr std::string_view kPiMerges[] = {"A1:R1"};
constexpr LabelCell kPiLabels[] = {
    {"A1", "交点法"},
    {"A2", "交点号"},
    {"B2", "X"},
    {"C2", "Y"},
    {"D2", "半径R(m)"},
    {"E2", "第一缓和曲线长Ls1(m)"},
    {"F2", "第二缓和曲线长Ls2(m)"},
    {"G2", "转角(度.分秒)"},
    {"H2", "交点桩号"},
    {"I2", "切线长T1"},
    {"J2", "切线长T2"},
    {"K2", "曲线长L"},
    {"L2", "外距E"},
    {"M2", "ZH桩号"},
    {"N2", "HY桩号"},
    {"O2", "QZ桩号"},
    {"P2", "YH桩号"},
    {"Q2", "HZ桩号"},
    {"R2", "直线段长"},
    {"T2", "起点桩号"},
};
// The stations and lengths to the millimetre; the deflection in G is a
// DD.MMSS number and keeps every digit.
constexpr NumberFormat kPiFormats[] = {
    {"H", number_formats::kStation},
    {"I:L", number_formats::kMetres},
    {"M:Q", number_formats::kStation},
    {"R", number_formats::kMetres},
};

// ---- "边坡放样": measured points in A:C and their results in D:L from row
// 4; the section templates, one row per station range and side, in N:AC.
constexpr ColumnWidth kSlopeStakeWidths[] = {
    {"A:C", 12.00}, {"D", 11.00}, {"E", 9.00},  {"F", 7.00},  {"G:H", 10.00}, {"I", 9.00},  {"J", 14.00},
    {"K:L", 13.00}, {"M", 3.00},  {"N:O", 10.00}, {"P", 5.00}, {"Q:R", 13.00}, {"S:Z", 13.00}, {"AA:AC", 12.00},
};
constexpr std::string_view kSlopeStakeMerges[] = {"A1:L1", "N1:AC1", "A2:C2", "D2:L2", "N2:P2",
                                                  "Q2:R2", "S2:V2",  "W2:Z2", "AA2:AC2"};
constexpr LabelCell kSlopeStakeLabels[] = {
    {"A1", "边坡放样"},
    {"N1", "边坡断面模板"},
    {"A2", "实测点"},
    {"D2", "放样结果"},
    {"N2", "桩号范围"},
    {"Q2", "路基"},
    {"S2", "填方边坡"},
    {"W2", "挖方边坡"},
    {"AA2", "边沟"},
    {"A3", "X"},
    {"B3", "Y"},
    {"C3", "Z"},
    {"D3", "桩号"},
    {"E3", "偏距"},
    {"F3", "类型"},
    {"G3", "设计高程"},
    {"H3", "高差"},
    {"I3", "移距(m)"},
    {"J3", "坡脚/坡顶偏距"},
    {"K3", "坡脚/坡顶X"},
    {"L3", "坡脚/坡顶Y"},
    {"N3", "起始桩号"},
    {"O3", "终止桩号"},
    {"P3", "侧"},
    {"Q3", "路基半宽(m)"},
    {"R3", "路基边缘高差(m)"},
    {"S3", "填方坡比1:m"},
    {"T3", "填方分级高度(m)"},
    {"U3", "填方平台宽(m)"},
    {"V3", "填方下级坡比1:m"},
    {"W3", "挖方坡比1:m"},
    {"X3", "挖方分级高度(m)"},
    {"Y3", "挖方平台宽(m)"},
    {"Z3", "挖方上级坡比1:m"},
    {"AA3", "边沟底宽(m)"},
    {"AB3", "边沟深(m)"},
    {"AC3", "边沟边坡1:m"},
};

// Station and offset, then (F being text) the elevations, the move and the
// catch point, its X and Y written to the millimetre as well.
constexpr NumberFormat kSlopeStakeFormats[] = {
    {"D", number_formats::kStation},
    {"E", number_formats::kMetres},
    {"G:L", number_formats::kMetres},
};

constexpr SheetLayout kTemplateLayout[] = {
    {kCurveSheet, kCurveWidths, kCurveMerges, kCurveLabels, {}, {}},
    {kResultSheet, kResultWidths, kResultMerges, kResultLabels, {}, {}},
    {kBatchXyzSheet, kBatchXyzWidths, kBatchXyzMerges, kBatchXyzLabels, {}, {}},
    {kBatchInverseSheet, kBatchInverseWidths, kBatchInverseMerges, kBatchInverseLabels, {}, {}},
    {kStructureSheet, kStructureWidths, kStructureMerges, kStructureLabels, kStructureNumbers, kStructureFormulas},
    {kTunnelSheet, kTunnelWidths, kTunnelMerges, kTunnelLabels, {}, {}, kTunnelFormats},
    {kTraverseSheet, kTraverseWidths, kTraverseMerges, kTraverseLabels, kTraverseNumbers, {}, kTraverseFormats},
    {kPiSheet, kPiWidths, kPiMerges, kPiLabels, {}, {}, kPiFormats},
    {kSlopeStakeSheet, kSlopeStakeWidths, kSlopeStakeMerges, kSlopeStakeLabels, {}, {}, kSlopeStakeFormats},
};

}  // namespace

std::span<const SheetLayout> TemplateLayout() { return kTemplateLayout; }

}  // namespace vialtrak
