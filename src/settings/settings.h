#pragma once
// The user's options as Config.ini keeps them in section [Set]. Which keys there are, their
// defaults, corrections and panel boxes are rows of the settings table (settings_keys.h); the
// structs here hold the values, named as the features read them.
#include <string>

namespace qm {

class IniFile;

inline constexpr const char* kSettingsSection = "Set";

// DownDesPic: what becomes of the pictures of the descriptions.
inline constexpr int kDescriptionPicturesDownload = 1;  // to this computer
inline constexpr int kDescriptionPicturesLeave = 2;     // left as they are
inline constexpr int kDescriptionPicturesRelocate = 3;  // pointed at the picture-relocation service

// The listing rules the export applies to the lines it writes (stored products never change),
// as the file keeps them; export/listing_rules.h reads them. Alone every rule is off.
struct ListingOptions {
  std::string shipFrom;      // ShipFrom: "省/城市" in place of each product's own
  std::string postageId;     // PostageId: 邮费模版ID, one of the seller's templates
  std::string shopCategory;  // ShopCategory: 店铺类目, ",cid1,cid2,"
  std::string titleReplace;  // TitleReplace: "OLD=>NEW" entries joined by "|", applied in order
  std::string titlePrefix;   // TitlePrefix
  std::string titleSuffix;   // TitleSuffix
  std::string titleLimit;    // TitleLimit: most GBK bytes of a title; empty or 0 for none
  std::string bannedWords = "off";  // BannedWords: off, replace or block
  bool cleanDescription = false;    // CleanDescription: image maps and contact text removed
  bool skuConsistent = false;       // SkuConsistent: stock and price made to agree with the SKUs
  bool checkBeforeExport = false;   // CheckBeforeExport: the window's export checks first

  bool operator==(const ListingOptions&) const = default;
};

// The options the export and the item fetch take from the panel at the moment of use. Alone it
// starts empty (the export's command line fills it from its flags); within Settings it starts
// at the table's defaults.
struct PanelOptions : ListingOptions {
  bool outPorp = false;   // OutPorp, 选择框2: leave the sales properties out
  bool chNumber = false;  // ChNumber, 选择框3: replace the stock
  std::string number;     // Number, 商品件数
  bool chPrice = false;   // ChPrice, 选择框4: rewrite the prices
  std::string multiple;   // Multiple, 倍数
  std::string addPrice;   // AddPrice, 加数
  bool round = false;     // Round, 选择框5
  bool priceRulesOn = false;  // PriceRulesOn: prices rewritten by their price range instead of 倍数 and 加数
  std::string priceRules;     // PriceRules: the ranges (settings/price_rules.h)
  bool sellPic = false;   // SellPic, 选择框6: download the sales-property pictures

  bool operator==(const PanelOptions&) const = default;
  // Whether the export rewrites prices: by 倍数 and 加数, or by the price ranges, which apply on
  // their own.
  bool pricesRewritten() const { return chPrice || priceRulesOn; }
};

// Every option of [Set]. A published record is never changed: a reload builds a new one. The
// settings panel shows and edits one of its own.
struct Settings : PanelOptions {
  // Every key at the default of its row (the zeros below are only a member's start).
  Settings();

  int downPicTimeOut{};  // DownPicTimeOut, ms for a picture fetched as bytes
  int answerTimeOut{};   // AnswerTimeOut, ms for one item answer or one picture, all attempts together
  bool delLink{};        // DelLink: remove the links of descriptions at export
  bool winHttp{};        // WinHttp: transport of the fallback picture download
  bool outTb5{};         // OutTb5: the 46-column export layout
  int downDesPic{};      // DownDesPic: kDescriptionPictures...
  bool cpImages{};       // CPImages: re-encode large pictures
  bool onSaveData{};     // OnSaveData: store each product as soon as it is fetched
  bool wireless{};       // Wireless: fetch the mobile description
  int regExp{};          // RegExp: 1 the built-in pattern engine
  int thread{};          // Thread: download workers, 1 to 5
  int netWork{};         // NetWork: first transport of page fetches
  bool newSku{};         // NewSku: rebuild the sales-property aliases
  bool downTwoPic{};     // DownTwoPic: main pictures from the second one
  bool downAllPic{};     // DownAllPic: every main picture
  bool titleMd5{};       // TitleMd5: media folders named by digest
  int downPicMode{};     // DownPicMode: transport of the first picture attempt
  int speel{};           // Speel: ms of pause before each text fetch through the XMLHTTP transport

  bool operator==(const Settings&) const = default;
};

// Reads [Set] with every default and correction.
Settings readSettings(const IniFile& ini);

// Writes the keys the program owns, in the table's order. Keys the user sets by hand (OnSaveData,
// RegExp, Thread, NetWork, NewSku, TitleMd5, DownPicMode) are left as they are.
void writeSettings(IniFile& ini, const Settings& settings);

// A flag as the file holds it: true only for "1" or "真".
bool readFlag(const std::string& text);
const char* flagText(bool value);

}  // namespace qm
