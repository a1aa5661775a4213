// The toolbar configuration that the build writes from the command-bar
// table: buttons, separators, tooltips and icons, in the table's order.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "calc/toolbar_names.hpp"
#include "shell/command_bar.hpp"
#include "shell/menu_bar.hpp"

namespace vialtrak::calc {
namespace {

namespace fs = std::filesystem;

// Binary mode returns the bytes unchanged, which the PNG checks and the comparison of icon
// contents rely on.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The values of the string properties called `name`, in file order.
std::vector<std::string> PropValues(const std::string& xml, const std::string& name) {
  // Only this exact serialization matches: the same attribute order, the string type and no
  // whitespace between the tags.
  const std::string open = "<prop oor:name=\"" + name + "\" oor:type=\"xs:string\"><value>";
  const std::string close = "</value></prop>";
  std::vector<std::string> values;
  // The search resumes from the start of each value, so values come back in file order; a missing
  // closing tag ends the collection.
  for (auto at = xml.find(open); at != std::string::npos; at = xml.find(open, at)) {
    at += open.size();
    const auto end = xml.find(close, at);
    if (end == std::string::npos) break;
    values.push_back(xml.substr(at, end - at));
  }
  return values;
}

class GeneratedToolbar : public ::testing::Test {
 protected:
  // Runs once for the whole suite. The generator named by the build is called through the shell
  // with the folder in single quotes, so a space in the temporary path does not split the
  // argument.
  static void SetUpTestSuite() {
    folder = fs::temp_directory_path() / ("vialtrak_addons_" + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string command = std::string(VIALTRAK_GENERATE_ADDONS) + " '" + folder.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    addons = ReadFile(folder / "Addons.xcu");
    windowState = ReadFile(folder / "CalcWindowState.xcu");
  }
  // remove_all takes the folder together with every file the generator wrote.
  static void TearDownTestSuite() { fs::remove_all(folder); }

  // The toolbar's part of Addons.xcu, before the images.
  static std::string ToolbarPart() { return addons.substr(0, addons.find("<node oor:name=\"Images\">")); }

  // These static members are filled once in SetUpTestSuite and read by every test.
  static inline fs::path folder;
  static inline std::string addons;
  static inline std::string windowState;
};

TEST_F(GeneratedToolbar, HasTheEighteenButtonsInOrderWithTheirSeparators) {
  // Built from the table itself: a separator before each button that begins a group, then that
  // button's command URL.
  std::vector<std::string> expected;
  for (const CommandBarButton& button : kCommandBar) {
    if (button.beginGroup) expected.push_back("private:separator");
    expected.push_back(CommandUrl(button.tag));
  }
  const std::vector<std::string> urls = PropValues(ToolbarPart(), "URL");
  EXPECT_EQ(urls, expected);
  // Separators stand before buttons 2, 5, 7, 11, 14 and 17.
  std::vector<int> before;
  int button = 0;
  for (const std::string& url : urls) {
    // button counts the buttons seen so far, so a separator records the number of the next one:
    // for the URLs A, separator, B it records 2.
    if (url == "private:separator") before.push_back(button + 1);
    else ++button;
  }
  EXPECT_EQ(before, (std::vector<int>{2, 5, 7, 11, 14, 17}));
  EXPECT_EQ(button, 18);
}

TEST_F(GeneratedToolbar, AddsTheMenuWithItsCommandsAfterTheToolbar) {
  const std::size_t menu = addons.find("<node oor:name=\"OfficeMenuBar\">");
  ASSERT_NE(menu, std::string::npos);
  // The menu node must come after the Images node, which also closes the toolbar part.
  EXPECT_GT(menu, addons.find("<node oor:name=\"Images\">"));
  const std::string part = addons.substr(menu);
  // There are seven titles against six URLs: the first title belongs to the menu itself, which
  // carries no URL.
  EXPECT_EQ(PropValues(part, "Title"),
            (std::vector<std::string>{"Vialtrak", "导入 LandXML…", "导出 LandXML…", "导出放样点…", "交点法转线元",
                                      "边坡放样", "隧道断面图…"}));
  EXPECT_EQ(PropValues(part, "URL"), (std::vector<std::string>{"vnd.vialtrak:ImportLandXml", "vnd.vialtrak:ExportLandXml",
                                                               "vnd.vialtrak:ExportSetoutPoints",
                                                               "vnd.vialtrak:PiToElements", "vnd.vialtrak:SlopeStake",
                                                               "vnd.vialtrak:TunnelDrawing"}));
}

TEST_F(GeneratedToolbar, ShowsTheCaptionsAsTooltipsAndTheThirdButtonsOwnTooltip) {
  const std::vector<std::string> titles = PropValues(ToolbarPart(), "Title");
  ASSERT_EQ(titles.size(), 18u);
  EXPECT_EQ(titles[0], "关于");
  EXPECT_EQ(titles[2], "保存数据库");
  EXPECT_EQ(titles[17], "记事本");
  // Every title must equal the tooltip of the button at the same position in the table.
  for (std::size_t i = 0; i < titles.size(); ++i) EXPECT_EQ(titles[i], kCommandBar[i].Tooltip());
  for (const std::string& context : PropValues(ToolbarPart(), "Context"))
    EXPECT_EQ(context, "com.sun.star.sheet.SpreadsheetDocument");
}

TEST_F(GeneratedToolbar, GivesEveryButtonAnIconOfItsOwn) {
  const std::size_t start = addons.find("<node oor:name=\"Images\">");
  // The images part runs from the Images node up to the menu node; substr takes a length, hence
  // the end minus start.
  const std::string images = addons.substr(start, addons.find("<node oor:name=\"OfficeMenuBar\">") - start);
  std::set<std::string> distinct;
  for (const char* size : {"ImageSmallURL", "ImageBigURL"}) {
    const std::vector<std::string> urls = PropValues(images, size);
    ASSERT_EQ(urls.size(), 18u);
    for (const std::string& url : urls) {
      // rfind with position 0 is a prefix test, and the rest of the URL is looked up under the
      // build's icon folder.
      ASSERT_EQ(url.rfind("%origin%/icons/", 0), 0u) << url;
      const fs::path icon = fs::path(VIALTRAK_ICONS_DIR) / url.substr(std::string("%origin%/icons/").size());
      ASSERT_TRUE(fs::exists(icon)) << icon;
      const std::string png = ReadFile(icon);
      // Bytes 1 to 3 of a PNG signature spell "PNG".
      EXPECT_EQ(png.substr(1, 3), "PNG") << icon;
      distinct.insert(png);
    }
  }
  // Comparing whole file contents, 36 distinct values mean no icon is repeated, not even between a
  // button's small and big picture.
  EXPECT_EQ(distinct.size(), 36u);  // 18 pictures in two sizes, no two alike
  // One image node URL for each of the 18 buttons.
  EXPECT_EQ(PropValues(images, "URL").size(), 18u);
}

TEST_F(GeneratedToolbar, NamesTheToolbarAndDocksItAtTheTop) {
  EXPECT_NE(windowState.find("<node oor:name=\"" + ToolbarResourceUrl() + "\""), std::string::npos);
  // There is exactly one UIName, and it equals the command bar's name.
  EXPECT_EQ(PropValues(windowState, "UIName"), (std::vector<std::string>{std::string(kCommandBarName)}));
  EXPECT_NE(windowState.find("<prop oor:name=\"DockingArea\" oor:type=\"xs:int\"><value>0</value></prop>"),
            std::string::npos);
}

}  // namespace
}  // namespace vialtrak::calc
