#pragma once
// The user's options as Config.ini keeps them in section [Set]: the record most of the program
// reads, the options that live on the settings panel only, and what the panel shows.
#include <string>

namespace qm {

class IniFile;

inline constexpr const char* kSettingsSection = "Set";

// The options record. It is never changed once published: a reload builds a new one.
struct Settings {
  int downPicTimeOut = 30000;  // DownPicTimeOut, ms for a picture fetched as bytes
  bool delLink = true;         // DelLink: remove the links of descriptions at export
  bool winHttp = true;         // WinHttp: transport of the fallback picture download
  bool outTb5 = false;         // OutTb5: the 46-column export layout
  std::string pictureFolder;   // run directory + "Img/", not kept in the file
  int downDesPic = 1;          // DownDesPic: 1 download, 2 leave, 3 relocation links
  bool cpImages = true;        // CPImages: re-encode large pictures
  bool onSaveData = false;     // OnSaveData: store each product as soon as it is fetched
  bool wireless = true;        // Wireless: fetch the mobile description
  int regExp = 0;              // RegExp: 1 the built-in pattern engine
  int thread = 5;              // Thread: download workers, 1 to 5
  int netWork = 0;             // NetWork: first transport of page fetches
  bool newSku = true;          // NewSku: rebuild the sales-property aliases
  bool downTwoPic = false;     // DownTwoPic: main pictures from the second one
  bool downAllPic = true;      // DownAllPic: every main picture
  bool titleMd5 = false;       // TitleMd5: media folders named by digest
  int downPicMode = 1;         // DownPicMode: transport of the first picture attempt

  bool operator==(const Settings&) const = default;
};

// The options the export and the item fetch take from the panel at the moment of use.
struct PanelOptions {
  bool outPorp = false;         // OutPorp, 选择框2: leave the sales properties out
  bool chNumber = false;        // ChNumber, 选择框3: replace the stock
  std::string number;           // Number, 商品件数
  bool chPrice = false;         // ChPrice, 选择框4: rewrite the prices
  std::string multiple = "1";   // Multiple, 倍数
  std::string addPrice = "0";   // AddPrice, 加数
  bool round = false;           // Round, 选择框5
  bool sellPic = true;          // SellPic, 选择框6: download the sales-property pictures

  bool operator==(const PanelOptions&) const = default;
};

// Description-picture handling as its radio buttons choose it; none checked is written as 1.
enum class DescriptionPictures { None = 0, Download = 1, Leave = 2, Relocate = 3 };

// Everything the settings panel shows.
struct SettingsForm {
  bool downAllPic = true;   // 选择框1
  bool downTwoPic = false;  // 选择框11
  bool delLink = true;      // 选择框7
  bool wireless = true;     // 选择框9
  DescriptionPictures descriptionPictures = DescriptionPictures::Download;  // 单选框4, 6, 5
  PanelOptions panel;

  bool operator==(const SettingsForm&) const = default;
};

struct SettingsFileContent {
  Settings record;
  SettingsForm form;
  int speel = 100;  // Speel: ms of pause before each text fetch through the XMLHTTP transport
};

// Reads [Set] with every default and correction; `pictureFolder` goes into the record as is.
SettingsFileContent readSettings(const IniFile& ini, const std::string& pictureFolder);

// Writes the keys the panel and the record own, in their fixed order. Keys the user sets by hand
// (OnSaveData, RegExp, Thread, NetWork, NewSku, TitleMd5, DownPicMode) are left as they are.
void writeSettings(IniFile& ini, const SettingsForm& form, const Settings& record, int speel);

// A flag as the file holds it: true only for "1" or "真".
bool readFlag(const std::string& text);
const char* flagText(bool value);

}  // namespace qm
