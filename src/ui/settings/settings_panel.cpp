/*
 * Lays out the settings panel and moves values between its controls and a Settings form. showForm
 * writes a form into the controls; formShown reads them back over the form the settings hold, and
 * edits go to commands_ as such a complete form. Controls are matched to settings by object name
 * through the settings key table, so the names in the builders are part of the contract. The price
 * range table and the banned word mode have no place in that loop and are carried separately. User
 * clicks and typing raise edits, while code that refills the range table must silence it first.
 */
#include "ui/settings/settings_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QUrl>

#include "ui/common/link_label_widget.h"
#include "ui/common/picture_widgets.h"
#include "app/process_state.h"
#include "settings/settings_keys.h"
#include "ui/common/qt_widget_placement.h"
#include "ui/settings/listing_rules_dialog.h"
#include "export/banned_word_file.h"

namespace qm {
namespace {

// The stock caption is this start, a blank and "件"; the edit box for the number is laid over the
// blank, so both strings also serve as measures.
const char* const kStockCaptionStart = "将所有商品库存修改为:";
// The price ranges' band, between the description pictures and the panel's buttons.
constexpr int kRangesTop = 208;
// The range table ends at 208 + 24 + 84 = 316, which leaves four pixels above the buttons. Moving
// the ranges or changing the table's height means moving this too.
constexpr int kButtonsTop = 320;
const char* const kStockCaptionBlank = "              ";
constexpr int kRowHeight = 20;

// What each control does, shown as its tooltip; the help page tells the same at length.
struct ControlTip { const char* name; const char* tip; };
// The name has to equal a control's object name; an entry that matches no control is passed over
// silently.
const ControlTip kControlTips[] = {
    {"选择框1", "下载宝贝的全部主图; 不勾选时只下载第一张"},
    {"选择框11", "跳过第一张主图, 从第二张开始下载"},
    {"选择框6", "下载销售属性(颜色等)对应的图片"},
    {"选择框9", "同时下载手机端的宝贝描述和它的图片"},
    {"选择框7", "导出时删除宝贝描述里的所有链接"},
    {"选择框2", "导出时不带销售属性; 勾选后不能修改库存和价格"},
    {"选择框3", "导出时把每件商品的库存改成右边填写的件数"},
    {"商品件数", "导出时使用的库存件数"},
    {"选择框4", "导出时按 原价 × 倍数 + 加数 改写每件商品的价格"},
    {"倍数", "价格的倍数, 例如 1.2"},
    {"加数", "在价格上加的数, 可以是负数"},
    {"选择框5", "改写后的价格四舍五入到整数"},
    {"选择框12", "勾选后导出时按下表的价格区间改价 (同时勾选\"将所有的商品价格修改为\"): 原价不低于起价、低于止价的,"
                " 按这一行的 原价 × 倍数 + 加数 改写"},
    {"价格区间表", "每行一个价格区间; 区间从 0 开始, 一个接一个, 不能重叠也不能有空缺; 最后一行的止价空着, 表示以上"},
    {"按钮14", "在表的末尾添加一个价格区间 (最后一个区间先加上止价)"},
    {"按钮15", "删除选中的价格区间 (没有选中时删除最后一个), 它的价格归入相邻的区间"},
    {"选择框8", "描述图片总要处理, 只能选择处理方式"},
    {"单选框4", "把描述图片下载到本机, 导出时一起带上"},
    {"单选框6", "描述图片保持原来的地址"},
    {"单选框5", "描述图片改为图片搬家服务的地址"},
    {"透明标签5", "描述图片处理方式的说明"},
    {"超级链接框1", "每个参数的说明"},
    {"按钮16", "导出时使用的发布规则: 自己店铺的发货地、运费模板和店铺类目, 标题规则, 违禁词, 描述清理, SKU 合计"},
    {"按钮12", "保存参数并关闭"},
    {"按钮13", "关闭, 不保存修改 (Esc)"},
    {"关闭1", "关闭, 不保存修改 (Esc)"},
};
// What the number boxes take as typed: a count of pieces, a factor, and an addend that may lower
// prices.
const char* const kWholeNumber = R"(\d{0,9})";
// At most nine digits before the point and four after it. Each part may be missing while typing,
// so "", "12." and ".5" all pass.
const char* const kDecimalNumber = R"(\d{0,9}(\.\d{0,4})?)";
// A lone "-" also passes, since the sign is typed first.
const char* const kSignedDecimalNumber = R"(-?\d{0,9}(\.\d{0,4})?)";

// Gives a control its usual tip back after showWhichPriceRuleApplies has replaced it; a name
// without an entry gives an empty tip.
const char* tipOf(const char* name) {
  for (const ControlTip& control : kControlTips)
    if (std::string_view(control.name) == name) return control.tip;
  return "";
}

// The columns of the price ranges, in PriceRule's order, and what each takes as typed.
enum RangeColumn { kFromColumn, kToColumn, kFactorColumn, kAddendColumn, kRangeColumnCount };
// The member pointer ties a column to its PriceRule field, so the same loop can fill the table and
// read it without a case for each column.
struct RangeColumnSpec { const char* caption; const char* accepted; std::string PriceRule::* field; };
// Indexed by RangeColumn, so the order here has to follow the enum.
const RangeColumnSpec kRangeColumns[kRangeColumnCount] = {
    {"起价", kDecimalNumber, &PriceRule::from},
    {"止价 (空 = 以上)", kDecimalNumber, &PriceRule::to},
    {"倍数", kDecimalNumber, &PriceRule::factor},
    {"加数", kSignedDecimalNumber, &PriceRule::addend},
};
const char* const kOpenEnded = "以上";

// The cells of the price ranges: edited in a box that takes only the column's kind of number;
// an empty upper bound reads "以上".
class PriceRangeCells : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // The view asks for an editor when a cell is opened; `parent` owns it, and it owns the validator
  // for that column.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override {
    auto* edit = new QLineEdit(parent);
    const QRegularExpression accepted(QString::fromUtf8(kRangeColumns[index.column()].accepted));
    edit->setValidator(new QRegularExpressionValidator(accepted, edit));
    return edit;
  }
  // Only a whole number is taken ("12." as "12"); a cell left without one keeps what it held,
  // except the upper bound, which may be left empty.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
    QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
    if (text.endsWith('.')) text.chop(1);
    // The trailing point is already gone here, so "-." has become "-" and is refused like a bare
    // sign, and the cell keeps its old number.
    const bool number = !text.isEmpty() && text != QStringLiteral("-");
    if (number || (index.column() == kToColumn && text.isEmpty())) model->setData(index, text, Qt::EditRole);
  }

 protected:
  // Changes only how the cell is painted. The stored text stays empty, so rangesShown reads an
  // open upper bound as empty and not as "以上".
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() != kToColumn || !option->text.isEmpty()) return;
    // The style draws text only with this feature set, and the base class sets it only for a cell
    // that has display data.
    option->features |= QStyleOptionViewItem::HasDisplay;
    option->text = QString::fromUtf8(kOpenEnded);
    option->palette.setColor(QPalette::Text, option->palette.color(QPalette::PlaceholderText));
  }
};

}  // namespace

// The builders come first because the tips and showForm look controls up by name or through the
// members the builders set. buildListingRules belongs among them: showForm uses the dialog, and
// findChild also reaches the boxes inside it.
SettingsPanel::SettingsPanel(QWidget* frame, ProcessState& state, Desktop& desktop)
    : QWidget(frame), frame_(frame), settings_(state.settings), commands_(state.settings, state.endpoints, desktop, *this) {
  setObjectName("参数设置内容");
  setGeometry(0, 0, frame->width(), frame->height());
  buildPictureOptions();
  buildExportOptions();
  buildDescriptionPictures();
  buildPriceRanges();
  buildButtons();
  buildListingRules(state.paths.runDirectory, desktop);
  for (const ControlTip& control : kControlTips)
    if (auto* widget = findChild<QWidget*>(QString::fromUtf8(control.name))) widget->setToolTip(QString::fromUtf8(control.tip));
  showForm(state.settings.form());
}

void SettingsPanel::buildPictureOptions() {
  // Boxes whose clicks are plain edits; what each shows comes from the settings table by its name.
  const struct {
    const char* name;
    const char* caption;
    QRect geometry;
  } boxes[] = {
      {"选择框1", "下载所有的商品主图", {16, 26, 150, kRowHeight}},
      {"选择框11", "从第二张主图开始下载", {180, 26, 165, kRowHeight}},
      {"选择框6", "下载销售属性图片", {360, 26, 150, kRowHeight}},
      {"选择框9", "下载手机描述详情", {16, 50, 150, kRowHeight}},
      {"选择框7", "去掉商品描述中所有连接", {180, 50, 180, kRowHeight}},
  };
  // `clicked` is not emitted by setChecked, so showForm can set these boxes without starting an
  // edit.
  for (const auto& box : boxes)
    connect(addCheckBox(box.name, box.caption, box.geometry), &QCheckBox::clicked, this, &SettingsPanel::forwardEdit);
}

void SettingsPanel::buildExportOptions() {
  leaveOutSales_ = addCheckBox("选择框2", "不需要导出商品销售属性.[某些类目商品销售属性为必填项,请谨慎选择]",
                               {16, 80, 500, kRowHeight});
  // This click goes to its own command with the new state instead of being forwarded as a plain
  // edit; the boxes for price rewriting and price ranges have such commands too.
  connect(leaveOutSales_, &QCheckBox::clicked, this, [this](bool checked) { commands_.outPorpClicked(checked); });

  const QString stockCaption = QString::fromUtf8(kStockCaptionStart) + kStockCaptionBlank + QStringLiteral("件");
  replaceStock_ = addCheckBox("选择框3", stockCaption.toUtf8().constData(), {16, 104, 300, kRowHeight});
  connect(replaceStock_, &QCheckBox::clicked, this, &SettingsPanel::forwardEdit);
  // Built after replaceStock_, whose finished text and font give the position. Being the later
  // sibling, it also lies on top and receives the clicks in that spot.
  stock_ = addEditBox("商品件数",
                      blankOfCaption(replaceStock_, QString::fromUtf8(kStockCaptionStart), kStockCaptionBlank),
                      kWholeNumber);

  rewritePrices_ = addCheckBox("选择框4", "将所有的商品价格修改为:", {16, 128, 165, kRowHeight});
  connect(rewritePrices_, &QCheckBox::clicked, this, [this](bool checked) { commands_.chPriceClicked(checked); });
  placeNamed(new QLabel(QStringLiteral("原价 ×"), this), "倍数_标签", {184, 128, 40, kRowHeight});
  factor_ = addEditBox("倍数", {224, 128, 50, kRowHeight}, kDecimalNumber);
  placeNamed(new QLabel(QStringLiteral("+"), this), "加数_标签", {280, 128, 12, kRowHeight});
  addend_ = addEditBox("加数", {294, 128, 50, kRowHeight}, kSignedDecimalNumber);
  connect(addCheckBox("选择框5", "小数位四舍五入", {360, 128, 150, kRowHeight}), &QCheckBox::clicked, this,
          &SettingsPanel::forwardEdit);
}

void SettingsPanel::buildDescriptionPictures() {
  descriptionPictures_ = addCheckBox("选择框8", "描述图片处理:", {16, 160, 120, kRowHeight});
  descriptionPictures_->setChecked(true);
  // Description pictures are always handled; only the way is chosen.
  connect(descriptionPictures_, &QCheckBox::clicked, descriptionPictures_, [box = descriptionPictures_] {
    // The box has already been toggled when `clicked` arrives, so it is ticked again; setChecked
    // does not emit `clicked`, and the handler does not call itself.
    box->setChecked(true);
  });
  // The group makes the three buttons exclusive and gives showChoice one place to clear them all.
  pictureModes_ = new QButtonGroup(this);
  pictureModes_->addButton(addRadioButton("单选框4", "下载至本地电脑", {36, 184, 120, kRowHeight}));
  pictureModes_->addButton(addRadioButton("单选框6", "不处理", {164, 184, 70, kRowHeight}));
  pictureModes_->addButton(addRadioButton("单选框5", "外链方式(需图片搬家)", {240, 184, 170, kRowHeight}));
  connect(pictureModes_, &QButtonGroup::buttonClicked, this, &SettingsPanel::forwardEdit);
  auto* help = placeNamed(new LinkLabel(QStringLiteral("详细说明"), this), "透明标签5", {420, 184, 60, kRowHeight});
  connect(help, &LinkLabel::pressed, this, [this] { commands_.openDescriptionPictureHelp(); });
}

void SettingsPanel::buildPriceRanges() {
  priceRangesOn_ = addCheckBox("选择框12", "按价格区间改价", {16, kRangesTop, 130, kRowHeight});
  connect(priceRangesOn_, &QCheckBox::clicked, this, [this](bool checked) {
    forwardEdit();  // the edits made so far, then what the click changes with them
    commands_.priceRangesClicked(checked);
  });
  addRange_ = makeCommandButton(QStringLiteral("按钮14"), QStringLiteral("添加"), this);
  // Two pixels higher and four taller than a row, so the button is centred on the check box line.
  addRange_->setGeometry(350, kRangesTop - 2, 74, 24);
  connect(addRange_, &QPushButton::clicked, this, &SettingsPanel::addPriceRange);
  removeRange_ = makeCommandButton(QStringLiteral("按钮15"), QStringLiteral("删除"), this);
  removeRange_->setGeometry(430, kRangesTop - 2, 74, 24);
  connect(removeRange_, &QPushButton::clicked, this, &SettingsPanel::removePriceRange);

  // The height of 84 is the header's 22 plus three rows of 20, with 2 left for the frame.
  priceRanges_ = placeNamed(new QTableWidget(0, kRangeColumnCount, this), "价格区间表", {16, kRangesTop + 24, 488, 84});
  QStringList captions;
  for (const RangeColumnSpec& column : kRangeColumns) captions << QString::fromUtf8(column.caption);
  priceRanges_->setHorizontalHeaderLabels(captions);
  priceRanges_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  priceRanges_->horizontalHeader()->setFixedHeight(kRowHeight + 2);
  priceRanges_->verticalHeader()->hide();
  // Three ranges show whole; more scroll.
  priceRanges_->verticalHeader()->setMinimumSectionSize(kRowHeight);
  priceRanges_->verticalHeader()->setDefaultSectionSize(kRowHeight);
  priceRanges_->setSelectionBehavior(QAbstractItemView::SelectRows);
  priceRanges_->setSelectionMode(QAbstractItemView::SingleSelection);
  // The table does not take ownership of a delegate, so it is made the delegate's parent.
  priceRanges_->setItemDelegate(new PriceRangeCells(priceRanges_));
  // Unlike the signals of the other controls, itemChanged also fires when code sets a cell;
  // showRanges blocks it for that reason.
  connect(priceRanges_, &QTableWidget::itemChanged, this, &SettingsPanel::forwardPriceRanges);
}

void SettingsPanel::buildButtons() {
  auto* guide = placeNamed(new LinkLabel(QStringLiteral("参数设置说明"), this), "超级链接框1", {16, kButtonsTop + 4, 90, kRowHeight});
  connect(guide, &LinkLabel::pressed, this, [this] { commands_.openSettingsHelp(); });
  QPushButton* save = makeCommandButton(QStringLiteral("按钮12"), QStringLiteral("保 存"), this);
  save->setGeometry(330, kButtonsTop, 80, 28);
  connect(save, &QPushButton::clicked, this, [this] { commands_.save(); });
  QPushButton* close = makeCommandButton(QStringLiteral("按钮13"), QStringLiteral("关 闭"), this);
  close->setGeometry(420, kButtonsTop, 80, 28);
  QPushButton* corner = makeSmallButton(QStringLiteral("关闭1"), QStringLiteral("×"), this);
  corner->setGeometry(width() - 22, 4, 17, 17);
  // Both buttons run the same command, so the corner cross leaves the panel exactly as the close
  // button does.
  for (QPushButton* button : {close, corner})
    connect(button, &QPushButton::clicked, this, [this] { commands_.close(); });
}

void SettingsPanel::buildListingRules(const std::string& runDirectory, Desktop& desktop) {
  // The directory is copied into the callback, but the desktop is held by reference and has to
  // outlive the dialog. The edit callback reads listingRules_, which is set by the time a user can
  // change anything.
  listingRules_ = new ListingRulesDialog(this, [this] { forwardEdit(); }, [runDirectory, &desktop] {
    // The list is written with its defaults the first time, then opened for the seller to edit.
    const std::string failure = ensureBannedWordFile(runDirectory);
    // A failure text means the file could not be made ready, so the message is shown and nothing
    // is opened.
    if (!failure.empty())
      return (void)desktop.showMessage({.text = failure, .title = "提示", .icon = MessageIcon::Warning});
    desktop.openAddress(QUrl::fromLocalFile(QString::fromStdString(bannedWordFilePath(runDirectory))).toString().toStdString());
  });
  QPushButton* open = makeCommandButton(QStringLiteral("按钮16"), QStringLiteral("发布规则"), this);
  open->setGeometry(200, kButtonsTop, 90, 28);
  // The dialog is not modal: the panel stays usable, and a second click brings an open dialog back
  // to the front.
  connect(open, &QPushButton::clicked, listingRules_, [this] {
    listingRules_->show();
    listingRules_->raise();
  });
}

QCheckBox* SettingsPanel::addCheckBox(const char* name, const char* caption, QRect geometry) {
  return placeNamed(new QCheckBox(QString::fromUtf8(caption), this), name, geometry);
}

QLineEdit* SettingsPanel::addEditBox(const char* name, QRect geometry, const char* accepted) {
  auto* edit = placeNamed(new QLineEdit(this), name, geometry);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8(accepted)), edit));
  // textEdited follows typing only; setText in showForm does not emit it.
  connect(edit, &QLineEdit::textEdited, this, &SettingsPanel::forwardEdit);
  return edit;
}

QRadioButton* SettingsPanel::addRadioButton(const char* name, const char* caption, QRect geometry) {
  return placeNamed(new QRadioButton(QString::fromUtf8(caption), this), name, geometry);
}

// Finds the free space inside a caption, in the panel's coordinates, from the style's text
// position and the font's widths. With the box at x 16, its text starting 20 further in, `before`
// 130 wide and `blank` 56 wide, the result starts at 167 and is 54 wide, one pixel clear on either
// side.
QRect SettingsPanel::blankOfCaption(const QCheckBox* box, const QString& before, const QString& blank) const {
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  // The style answers in the box's own coordinates, which is why box->x() is added below.
  const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  const QFontMetrics metrics(box->font());
  const int left = box->x() + text.left() + metrics.horizontalAdvance(before);
  return {left + 1, box->y(), metrics.horizontalAdvance(blank) - 2, box->height()};
}

// Every box shows the value its row of the settings table names.
void SettingsPanel::showForm(const Settings& form) {
  // A row fits one kind of field, and the lookups for the other kinds return null. Rows without a
  // box, or whose box is not found, are skipped.
  for (const SettingKey& row : settingKeys()) {
    if (const bool* flag = flagField(form, row); flag && row.box) {
      if (auto* box = findChild<QCheckBox*>(QString::fromUtf8(row.box))) box->setChecked(*flag);
    }
    if (const std::string* text = textField(form, row); text && row.box) {
      if (auto* edit = findChild<QLineEdit*>(QString::fromUtf8(row.box))) edit->setText(QString::fromStdString(*text));
    }
    if (const int* number = numberField(form, row); number && !row.choices.empty()) showChoice(row, *number);
  }
  showPriceRanges(form.priceRules);
  showWhichPriceRuleApplies(form.priceRulesOn);
  listingRules_->showBannedWordMode(form.bannedWords);
  // Price and stock controls are switched as a group, the range table and its buttons included;
  // they keep their values while disabled.
  const bool editable = priceAndStockEditable(form);
  for (QWidget* control : std::initializer_list<QWidget*>{replaceStock_, rewritePrices_, stock_, factor_, addend_,
                                                         priceRangesOn_, priceRanges_, addRange_, removeRange_})
    control->setEnabled(editable);
}

// A text the table already shows stays as typed: rows still being filled in may not read back
// from it yet.
void SettingsPanel::showPriceRanges(const std::string& text) {
  if (priceRulesText(rangesShown()) == text) return;
  // Text that can't be read as price rules shows as an empty table.
  showRanges(priceRuleEntries(text).value_or(std::vector<PriceRule>{}));
}

void SettingsPanel::showRanges(const std::vector<PriceRule>& ranges) {
  // Without the blocker every setItem would run forwardPriceRanges and send a half-filled table as
  // an edit. Callers that change the ranges for the user therefore forward them afterwards.
  const QSignalBlocker quiet(priceRanges_);
  priceRanges_->setRowCount(static_cast<int>(ranges.size()));
  for (int row = 0; row < priceRanges_->rowCount(); ++row) showPriceRange(row, ranges[static_cast<std::size_t>(row)]);
}

void SettingsPanel::showPriceRange(int row, const PriceRule& range) {
  // setItem hands the new item to the table, which deletes the one it replaces.
  for (int column = 0; column < kRangeColumnCount; ++column)
    priceRanges_->setItem(row, column, new QTableWidgetItem(QString::fromStdString(range.*kRangeColumns[column].field)));
}

// Reads the table row by row, incomplete ranges included. A cell without an item leaves its field
// at the PriceRule default.
std::vector<PriceRule> SettingsPanel::rangesShown() const {
  std::vector<PriceRule> ranges(static_cast<std::size_t>(priceRanges_->rowCount()));
  for (int row = 0; row < priceRanges_->rowCount(); ++row)
    for (int column = 0; column < kRangeColumnCount; ++column)
      if (const QTableWidgetItem* cell = priceRanges_->item(row, column))
        ranges[static_cast<std::size_t>(row)].*kRangeColumns[column].field = cell->text().trimmed().toStdString();
  return ranges;
}

void SettingsPanel::forwardPriceRanges() {
  // formShown does not read the table, so its price rules are replaced with what the cells show
  // before the form is sent.
  Settings form = formShown();
  form.priceRules = priceRulesText(rangesShown());
  commands_.edit(form);
}

// Reads the ranges shown, not the saved ones, so cells edited just before are kept. The new last
// row becomes current, and since showRanges is silent the edit is forwarded by hand.
void SettingsPanel::addPriceRange() {
  showRanges(withPriceRuleAdded(rangesShown()));
  priceRanges_->setCurrentCell(priceRanges_->rowCount() - 1, kFromColumn);
  priceRanges_->scrollToBottom();
  forwardPriceRanges();
}

void SettingsPanel::removePriceRange() {
  const QList<QTableWidgetSelectionRange> selected = priceRanges_->selectedRanges();
  // With nothing selected the last row is meant: row 2 of three. An empty table gives -1, and
  // nothing is removed or forwarded.
  const int row = selected.isEmpty() ? priceRanges_->rowCount() - 1 : selected.first().topRow();
  if (row < 0) return;
  showRanges(withPriceRuleRemoved(rangesShown(), static_cast<std::size_t>(row)));
  forwardPriceRanges();
}

// Changes only the tips of the factor and addend boxes; their values stay and are still read by
// formShown.
void SettingsPanel::showWhichPriceRuleApplies(bool rangesOn) {
  const char* const ranged = "已勾选\"按价格区间改价\": 改价按下面价格区间表中各区间的倍数和加数计算, 这里的值不使用";
  factor_->setToolTip(QString::fromUtf8(rangesOn ? ranged : tipOf("倍数")));
  addend_->setToolTip(QString::fromUtf8(rangesOn ? ranged : tipOf("加数")));
}

// Checks the button whose choice equals `value`. When none does, it clears pictureModes_, so it
// relies on the row's buttons being the ones in that group.
void SettingsPanel::showChoice(const SettingKey& row, int value) {
  for (const auto& [choice, name] : row.choices) {
    if (choice != value) continue;
    if (auto* button = findChild<QRadioButton*>(QString::fromUtf8(name))) button->setChecked(true);
    return;
  }
  // No button for the value: the group must let go of its checked button to show that.
  pictureModes_->setExclusive(false);
  // This works only while the group is not exclusive: an exclusive group refuses to uncheck its
  // checked button.
  for (QAbstractButton* button : pictureModes_->buttons()) button->setChecked(false);
  pictureModes_->setExclusive(true);
}

// The values the boxes show, over the values last loaded for the keys without a box.
Settings SettingsPanel::formShown() const {
  // Starts from a copy of the settings' form, so a key whose control is not found keeps its value
  // instead of being blanked.
  Settings form = settings_.form();
  for (const SettingKey& row : settingKeys()) {
    if (bool* flag = flagField(form, row); flag && row.box) {
      if (const auto* box = findChild<QCheckBox*>(QString::fromUtf8(row.box))) *flag = box->isChecked();
    }
    if (std::string* text = textField(form, row); text && row.box) {
      if (const auto* edit = findChild<QLineEdit*>(QString::fromUtf8(row.box))) *text = edit->text().toStdString();
    }
    if (int* number = numberField(form, row); number && !row.choices.empty()) {
      *number = 0;  // no button checked
      // The choice of the checked button wins; if no button is checked the number stays 0, so
      // clearing the group reads back as 0 whatever value was shown.
      for (const auto& [choice, name] : row.choices) {
        const auto* button = findChild<QRadioButton*>(QString::fromUtf8(name));
        if (button && button->isChecked()) *number = choice;
      }
    }
  }
  // The combo box lies outside the key table's loop, so its mode is read through the dialog, as
  // showForm sets it.
  form.bannedWords = listingRules_->bannedWordMode();
  return form;
}

void SettingsPanel::forwardEdit() { commands_.edit(formShown()); }

// isHidden tells whether the frame itself was hidden; isVisible would also be false while the
// window around it is not on screen.
bool SettingsPanel::isPanelShown() const { return !frame_->isHidden(); }

void SettingsPanel::setPanelShown(bool shown) {
  frame_->setVisible(shown);
  // The frame shares its parent with other widgets, so it is raised to keep them from covering it.
  if (shown) frame_->raise();
}

}  // namespace qm
