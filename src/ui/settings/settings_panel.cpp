#include "ui/settings/settings_panel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui/common/link_label_widget.h"
#include "ui/common/picture_widgets.h"
#include "app/process_state.h"
#include "ui/common/qt_widget_placement.h"

namespace qm {
namespace {

const char* const kStockCaptionStart = "将所有商品库存修改为:";
const char* const kStockCaptionBlank = "              ";
constexpr int kRowHeight = 20;
// What the number boxes take as typed: a count of pieces, a factor, and an addend that may lower
// prices.
const char* const kWholeNumber = R"(\d{0,9})";
const char* const kDecimalNumber = R"(\d{0,9}(\.\d{0,4})?)";
const char* const kSignedDecimalNumber = R"(-?\d{0,9}(\.\d{0,4})?)";

}  // namespace

SettingsPanel::SettingsPanel(QWidget* frame, ProcessState& state, Desktop& desktop)
    : QWidget(frame), frame_(frame), commands_(state.settings, state.endpoints, desktop, *this) {
  setObjectName("参数设置内容");
  setGeometry(0, 0, frame->width(), frame->height());
  buildPictureOptions();
  buildExportOptions();
  buildDescriptionPictures();
  buildButtons();
  showForm(state.settings.form());
}

void SettingsPanel::buildPictureOptions() {
  allPictures_ = addCheckBox("选择框1", "下载所有的商品主图", {16, 26, 150, kRowHeight});
  fromSecondPicture_ = addCheckBox("选择框11", "从第二张主图开始下载", {180, 26, 165, kRowHeight});
  salesPictures_ = addCheckBox("选择框6", "下载销售属性图片", {360, 26, 150, kRowHeight});
  mobileDescription_ = addCheckBox("选择框9", "下载手机描述详情", {16, 50, 150, kRowHeight});
  removeLinks_ = addCheckBox("选择框7", "去掉商品描述中所有连接", {180, 50, 180, kRowHeight});
  for (QCheckBox* box : {allPictures_, fromSecondPicture_, salesPictures_, mobileDescription_, removeLinks_})
    connect(box, &QCheckBox::clicked, this, &SettingsPanel::forwardEdit);
}

void SettingsPanel::buildExportOptions() {
  leaveOutSales_ = addCheckBox("选择框2", "不需要导出商品销售属性.[某些类目商品销售属性为必填项,请谨慎选择]",
                               {16, 80, 500, kRowHeight});
  connect(leaveOutSales_, &QCheckBox::clicked, this, [this](bool checked) { commands_.outPorpClicked(checked); });

  const QString stockCaption = QString::fromUtf8(kStockCaptionStart) + kStockCaptionBlank + QStringLiteral("件");
  replaceStock_ = addCheckBox("选择框3", stockCaption.toUtf8().constData(), {16, 104, 300, kRowHeight});
  connect(replaceStock_, &QCheckBox::clicked, this, &SettingsPanel::forwardEdit);
  stock_ = addEditBox("商品件数",
                      blankOfCaption(replaceStock_, QString::fromUtf8(kStockCaptionStart), kStockCaptionBlank),
                      kWholeNumber);

  rewritePrices_ = addCheckBox("选择框4", "将所有的商品价格修改为:", {16, 128, 165, kRowHeight});
  connect(rewritePrices_, &QCheckBox::clicked, this, [this](bool checked) { commands_.chPriceClicked(checked); });
  placeNamed(new QLabel(QStringLiteral("原价 ×"), this), "倍数_标签", {184, 128, 40, kRowHeight});
  factor_ = addEditBox("倍数", {224, 128, 50, kRowHeight}, kDecimalNumber);
  placeNamed(new QLabel(QStringLiteral("+"), this), "加数_标签", {280, 128, 12, kRowHeight});
  addend_ = addEditBox("加数", {294, 128, 50, kRowHeight}, kSignedDecimalNumber);
  roundPrices_ = addCheckBox("选择框5", "小数位四舍五入", {360, 128, 150, kRowHeight});
  connect(roundPrices_, &QCheckBox::clicked, this, &SettingsPanel::forwardEdit);
}

void SettingsPanel::buildDescriptionPictures() {
  descriptionPictures_ = addCheckBox("选择框8", "描述图片处理:", {16, 160, 120, kRowHeight});
  descriptionPictures_->setChecked(true);
  // Description pictures are always handled; only the way is chosen.
  connect(descriptionPictures_, &QCheckBox::clicked, descriptionPictures_, [box = descriptionPictures_] {
    box->setChecked(true);
  });
  pictureModes_ = new QButtonGroup(this);
  pictureModes_->addButton(addRadioButton("单选框4", "下载至本地电脑", {36, 184, 120, kRowHeight}),
                           static_cast<int>(DescriptionPictures::Download));
  pictureModes_->addButton(addRadioButton("单选框6", "不处理", {164, 184, 70, kRowHeight}),
                           static_cast<int>(DescriptionPictures::Leave));
  pictureModes_->addButton(addRadioButton("单选框5", "外链方式(需图片搬家)", {240, 184, 170, kRowHeight}),
                           static_cast<int>(DescriptionPictures::Relocate));
  connect(pictureModes_, &QButtonGroup::idClicked, this, &SettingsPanel::forwardEdit);
  auto* help = placeNamed(new LinkLabel(QStringLiteral("详细说明"), this), "透明标签5", {420, 184, 60, kRowHeight});
  connect(help, &LinkLabel::pressed, this, [this] { commands_.openDescriptionPictureHelp(); });
}

void SettingsPanel::buildButtons() {
  auto* guide = placeNamed(new LinkLabel(QStringLiteral("参数设置说明"), this), "超级链接框1", {16, 232, 90, kRowHeight});
  connect(guide, &LinkLabel::pressed, this, [this] { commands_.openSettingsHelp(); });
  QPushButton* save = makeCommandButton(QStringLiteral("按钮12"), QStringLiteral("保 存"), this);
  save->setGeometry(330, 228, 80, 28);
  connect(save, &QPushButton::clicked, this, [this] { commands_.save(); });
  QPushButton* close = makeCommandButton(QStringLiteral("按钮13"), QStringLiteral("关 闭"), this);
  close->setGeometry(420, 228, 80, 28);
  QPushButton* corner = makeSmallButton(QStringLiteral("关闭1"), QStringLiteral("×"), this);
  corner->setGeometry(width() - 22, 4, 17, 17);
  for (QPushButton* button : {close, corner})
    connect(button, &QPushButton::clicked, this, [this] { commands_.close(); });
}

QCheckBox* SettingsPanel::addCheckBox(const char* name, const char* caption, QRect geometry) {
  return placeNamed(new QCheckBox(QString::fromUtf8(caption), this), name, geometry);
}

QLineEdit* SettingsPanel::addEditBox(const char* name, QRect geometry, const char* accepted) {
  auto* edit = placeNamed(new QLineEdit(this), name, geometry);
  edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8(accepted)), edit));
  connect(edit, &QLineEdit::textEdited, this, &SettingsPanel::forwardEdit);
  return edit;
}

QRadioButton* SettingsPanel::addRadioButton(const char* name, const char* caption, QRect geometry) {
  return placeNamed(new QRadioButton(QString::fromUtf8(caption), this), name, geometry);
}

QRect SettingsPanel::blankOfCaption(const QCheckBox* box, const QString& before, const QString& blank) const {
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  const QRect text = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  const QFontMetrics metrics(box->font());
  const int left = box->x() + text.left() + metrics.horizontalAdvance(before);
  return {left + 1, box->y(), metrics.horizontalAdvance(blank) - 2, box->height()};
}

void SettingsPanel::showForm(const SettingsForm& form) {
  const PanelOptions& panel = form.panel;
  allPictures_->setChecked(form.downAllPic);
  fromSecondPicture_->setChecked(form.downTwoPic);
  removeLinks_->setChecked(form.delLink);
  mobileDescription_->setChecked(form.wireless);
  leaveOutSales_->setChecked(panel.outPorp);
  replaceStock_->setChecked(panel.chNumber);
  stock_->setText(QString::fromStdString(panel.number));
  rewritePrices_->setChecked(panel.chPrice);
  factor_->setText(QString::fromStdString(panel.multiple));
  addend_->setText(QString::fromStdString(panel.addPrice));
  roundPrices_->setChecked(panel.round);
  salesPictures_->setChecked(panel.sellPic);
  const bool editable = priceAndStockEditable(form);
  for (QWidget* control : std::initializer_list<QWidget*>{replaceStock_, rewritePrices_, stock_, factor_, addend_})
    control->setEnabled(editable);
  if (QAbstractButton* mode = pictureModes_->button(static_cast<int>(form.descriptionPictures))) {
    mode->setChecked(true);
  } else {
    // No mode at all: the group must let go of its checked button to show that.
    pictureModes_->setExclusive(false);
    for (QAbstractButton* button : pictureModes_->buttons()) button->setChecked(false);
    pictureModes_->setExclusive(true);
  }
}

SettingsForm SettingsPanel::formShown() const {
  SettingsForm form;
  form.downAllPic = allPictures_->isChecked();
  form.downTwoPic = fromSecondPicture_->isChecked();
  form.delLink = removeLinks_->isChecked();
  form.wireless = mobileDescription_->isChecked();
  const int mode = pictureModes_->checkedId();
  form.descriptionPictures = mode < 0 ? DescriptionPictures::None : static_cast<DescriptionPictures>(mode);
  PanelOptions& panel = form.panel;
  panel.outPorp = leaveOutSales_->isChecked();
  panel.chNumber = replaceStock_->isChecked();
  panel.number = stock_->text().toStdString();
  panel.chPrice = rewritePrices_->isChecked();
  panel.multiple = factor_->text().toStdString();
  panel.addPrice = addend_->text().toStdString();
  panel.round = roundPrices_->isChecked();
  panel.sellPic = salesPictures_->isChecked();
  return form;
}

void SettingsPanel::forwardEdit() { commands_.edit(formShown()); }

bool SettingsPanel::isPanelShown() const { return !frame_->isHidden(); }

void SettingsPanel::setPanelShown(bool shown) {
  frame_->setVisible(shown);
  if (shown) frame_->raise();
}

}  // namespace qm
