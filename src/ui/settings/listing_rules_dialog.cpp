/*
 * Builds the dialog for the listing rules and reports each edit through one callback. The text
 * rows and check boxes hold no settings logic: they are named, and whoever owns the dialog finds
 * them by object name to fill and read them. The banned word mode is the exception and goes
 * through its own pair of methods, which translate between the stored word and the combo box
 * entry. The signals used fire on user input alone, so filling the boxes from code does not come
 * back as an edit.
 */
#include "ui/settings/listing_rules_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace qm {
namespace {

// `value` is the word the settings keep and travels as the item's data; `caption` is only what the
// seller reads and can change freely.
struct ModeChoice {
  const char* value;
  const char* caption;
};
// The first entry doubles as the fallback for an unknown mode, so "off" has to stay first.
constexpr ModeChoice kModes[] = {
    {"off", "不处理"},
    {"replace", "导出时删除或替换"},
    {"block", "含违禁词时禁止导出"},
};

}  // namespace

ListingRulesDialog::ListingRulesDialog(QWidget* panel, std::function<void()> edited, std::function<void()> editWords)
    : QDialog(panel), edited_(std::move(edited)) {
  setObjectName("发布规则");
  setWindowTitle(QStringLiteral("发布规则"));
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  layout->addLayout(form);
  addTextRow(form, "发货地", "发货地 (省/城市):", "如 浙江/杭州; 空着用原宝贝的", nullptr);
  // The pattern accepts an empty box too, which the hint gives a meaning of its own.
  addTextRow(form, "邮费模版ID", "邮费模版ID:", "自己店铺的运费模板编号; 空着写 0", R"(\d{0,20})");
  addTextRow(form, "店铺类目", "店铺类目:", "如 ,11,22,", R"([0-9,]{0,200})");
  addTextRow(form, "标题替换", "标题替换:", "原词=>新词, 多条用 | 隔开, 按顺序替换", nullptr);
  addTextRow(form, "标题前缀", "标题前缀:", "", nullptr);
  addTextRow(form, "标题后缀", "标题后缀:", "", nullptr);
  addTextRow(form, "标题限长", "标题最多字节:", "空着不限; 平台最多 60 字节 (30 个汉字)", R"(\d{0,4})");

  auto* words = new QHBoxLayout();
  bannedWords_ = new QComboBox(this);
  bannedWords_->setObjectName("违禁词处理");
  bannedWords_->setToolTip(QStringLiteral("标题、卖点和描述中的违禁词: 不处理, 导出时删除或替换, 或者含有时不导出"));
  for (const ModeChoice& mode : kModes) bannedWords_->addItem(QString::fromUtf8(mode.caption), QString::fromUtf8(mode.value));
  connect(bannedWords_, &QComboBox::activated, this, [this] { edited_(); });
  words->addWidget(bannedWords_);
  auto* editList = new QPushButton(QStringLiteral("编辑违禁词"), this);
  editList->setObjectName("编辑违禁词");
  editList->setToolTip(QStringLiteral("打开运行目录里的违禁词文件 BannedWords.txt: 每行一个, \"词\" 删去, \"词=替换\" 替换"));
  // The callback is captured by copy, because the parameter is gone once the constructor returns.
  connect(editList, &QPushButton::clicked, this, [editWords] { editWords(); });
  words->addWidget(editList);
  form->addRow(QStringLiteral("违禁词:"), words);

  // The names are the link to the settings; renaming a box here cuts it off from its value.
  const struct {
    const char* name;
    const char* caption;
  } boxes[] = {
      {"选择框13", "清除描述中的图片热区链接和联系方式 (手机号、QQ、微信)"},
      {"选择框14", "宝贝数量改为 SKU 库存合计, 价格不在 SKU 价格范围内时改为最低 SKU 价"},
      {"选择框15", "导出商品文件前先做发布前检查"},
  };
  for (const auto& box : boxes) {
    auto* check = new QCheckBox(QString::fromUtf8(box.caption), this);
    check->setObjectName(QString::fromUtf8(box.name));
    check->setToolTip(QString::fromUtf8(box.caption));
    connect(check, &QCheckBox::clicked, this, [this] { edited_(); });
    layout->addWidget(check);
  }
  auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
  // Close has the reject role, hence `rejected`. Hiding keeps the dialog and its values, which are
  // still read while it is closed.
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::hide);
  layout->addWidget(close);
}

void ListingRulesDialog::addTextRow(QFormLayout* form, const char* name, const char* caption, const char* hint,
                                    const char* accepted) {
  auto* edit = new QLineEdit(this);
  edit->setObjectName(QString::fromUtf8(name));
  edit->setPlaceholderText(QString::fromUtf8(hint));
  edit->setToolTip(QString::fromUtf8(caption) + QString::fromUtf8(hint));
  edit->setMinimumWidth(320);
  // Without a pattern the row takes any text. The edit box owns its validator.
  if (accepted) edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QString::fromUtf8(accepted)), edit));
  connect(edit, &QLineEdit::textEdited, this, [this] { edited_(); });
  form->addRow(QString::fromUtf8(caption), edit);
}

// A mode that is not in the list shows as the first entry; "replace" is found at index 1.
void ListingRulesDialog::showBannedWordMode(const std::string& mode) {
  const int index = bannedWords_->findData(QString::fromStdString(mode));
  bannedWords_->setCurrentIndex(index < 0 ? 0 : index);
}

std::string ListingRulesDialog::bannedWordMode() const { return bannedWords_->currentData().toString().toStdString(); }

}  // namespace qm
