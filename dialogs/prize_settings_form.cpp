/*
 * Builds the prize settings window in twips and keeps three stores in step: the text fields
 * Text1…Text14 indexed by number, the level pictures indexed by flag 1…3, and the further-level
 * panel. The constructor creates the controls and then loads the settings file into them. On OK
 * the text is first put on one line and a panel problem is refused before anything is written. OK
 * then writes the fields, the pictures and the further levels, announces the titles and only then
 * checks the six counts. The picture buttons change only memory; the file sees a picture at the
 * next OK.
 */
#include "dialogs/prize_settings_form.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/author_credit.h"
#include "dialogs/key_filters.h"
#include "dialogs/prize_levels_panel.h"
#include "dialogs/prize_picture_choice.h"
#include "dialogs/window_setup.h"
#include "photos/photo_image.h"
#include "platform/gui/file_dialog.h"
#include "platform/gui/look.h"
#include "platform/gui/message_box.h"
#include "platform/numeric_text.h"
#include "platform/program_directory.h"
#include "settings/prize_levels_settings.h"
#include "settings/prize_pictures.h"
#include "settings/rwini.h"

using WindowSetup::placeTwips;

namespace {

struct Setting
{
    // Index into m_fields, 1 … 14; the entry saves Text<field> under its section and key.
    int field;
    const char16_t *section;
    const char16_t *key;
};

// Field, section and key, in the order the fields are saved.
constexpr Setting kSettings[] = {
    {7, u"公司名称", u"公司名称"}, {8, u"公司名称", u"活动名称"}, {1, u"一等奖", u"次数"},
    {2, u"一等奖", u"人数"},       {9, u"一等奖", u"奖品"},       {3, u"二等奖", u"次数"},
    {4, u"二等奖", u"人数"},       {10, u"二等奖", u"奖品"},      {5, u"三等奖", u"次数"},
    {6, u"三等奖", u"人数"},       {11, u"三等奖", u"奖品"},      {12, u"作者信息", u"昵称"},
    {13, u"作者信息", u"QQ"},      {14, u"作者信息", u"微信"},
};
// Form_Load reads only this many leading entries of kSettings: fields 7, 8, then rounds, winners
// and prize for each level.
constexpr int kLoadedSettings = 11; // the author credit is saved, never loaded
// Rounds and winners per level in m_counts order: first level rounds, winners, then second, then
// third.
constexpr int kCountFields[] = {1, 2, 3, 4, 5, 6};
// The three levels' 5910 twips and the further levels beside them; the author credit's fields
// (from 9000 twips) stay outside.
constexpr int kClientWidth = 8985;

QString str(const char16_t *text)
{
    return QString::fromUtf16(text);
}

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// Only the group's title text takes the colour, through a style sheet on QGroupBox::title; the
// frame itself keeps the default style.
QGroupBox *makeFrame(QWidget *parent, const QString &name, const QString &title, quint32 colour)
{
    auto *frame = new QGroupBox(title, parent);
    frame->setObjectName(name);
    frame->setStyleSheet(
        QStringLiteral("QGroupBox::title { color: %1; }").arg(Look::bgr(colour).name()));
    return frame;
}

// Whether a count converts to a whole number of rounds or winners the draw can use.
bool isUsableCount(const QString &text)
{
    // Example: "3" gives 3 and passes; "0" and "-2" fail the lower bound; text toInt16 cannot
    // convert fails as an empty optional.
    const std::optional<qint16> value = NumericText::toInt16(text);
    return value && *value >= 1;
}

// Any flag other than 1 or 2 maps to the third level's section, so flag 3 and any unexpected value
// read the same section.
QString levelSection(int flag)
{
    return flag == 1   ? QStringLiteral("一等奖")
           : flag == 2 ? QStringLiteral("二等奖")
                       : QStringLiteral("三等奖");
}

} // namespace

// buildControls must run before Form_Load, which writes into the fields and picture buttons that
// buildControls creates.
PrizeSettingsForm::PrizeSettingsForm(QWidget *parent) : QWidget(parent)
{
    WindowSetup::makeDialogWindow(this, QStringLiteral("奖项设置"),
                                  QStringLiteral("公司及活动名称、奖项设置"), kClientWidth, 7350);
    buildControls();
    Form_Load();
}

void PrizeSettingsForm::buildControls()
{
    const QFont heading = Look::font(Look::Face::HeiTi, 12, false);
    const QFont entry = Look::font(Look::Face::SongTi, 12, false);
    // Records the edit in m_fields at its own number, so field(n) finds Text n and m_fields[0]
    // stays null.
    auto makeField = [this](QWidget *parent, int number, const QString &text) {
        auto *edit = new QLineEdit(text, parent);
        edit->setObjectName(QStringLiteral("Text%1").arg(number));
        m_fields[size_t(number)] = edit;
        return edit;
    };

    QLabel *label8 = makeLabel(this, QStringLiteral("Label8"),
                               QStringLiteral("请在下面键入你公司抽奖项目标题："));
    label8->setFont(heading);
    placeTwips(label8, 135, 90, 3840, 240);

    QGroupBox *frame4 =
        makeFrame(this, QStringLiteral("Frame4"),
                  QStringLiteral("公司名称、活动名称：（字数最多20个）"), 0x00C00000);
    placeTwips(frame4, 135, 495, 5640, 1500);
    QLineEdit *text7 = makeField(frame4, 7, QStringLiteral("星辰科技有限公司"));
    text7->setFont(entry);
    placeTwips(text7, 220, 360, 5100, 360);
    QLineEdit *text8 = makeField(frame4, 8, QStringLiteral("2016年元旦表彰年会抽奖现场"));
    text8->setFont(entry);
    placeTwips(text8, 220, 900, 5100, 390);

    QLabel *label1 = makeLabel(this, QStringLiteral("Label1"),
                               QStringLiteral("请在下面设置各奖项人数以及奖品名称："));
    label1->setFont(heading);
    placeTwips(label1, 135, 2160, 4320, 240);

    // One row of layout data per level: the field numbers it owns, its sample texts and the twip
    // positions that differ between levels.
    struct LevelFrame
    {
        const char16_t *frame, *title;
        int top;
        int roundsField, winnersField, prizeField;
        const char16_t *roundsLabel, *winnersLabel, *prizeLabel;
        const char16_t *rounds, *winners, *prize;
        int winnersTop, winnersLabelTop, winnersWidth, prizeTop, prizeLabelTop, roundsWidth,
            prizeLeft, prizeWidth;
    };
    const LevelFrame levels[] = {
        {u"Frame1", u"一等奖：", 2565,      1,    2,    9,
         u"Label2", u"Label3",   u"Label9", u"1", u"2", u"苹果 iPhone 6S 一部",
         360,       405,         960,       855,  900,  1050,
         1260,      3255},
        {u"Frame2", u"二等奖：", 4005,       3,    4,    10,
         u"Label4", u"Label5",   u"Label10", u"2", u"3", u"小米Note顶配版 4G RAM 一部",
         405,       450,         1050,       900,  945,  1050,
         1260,      3255},
        {u"Frame3", u"三等奖：",      5445, 5,   6,    11,  u"Label6", u"Label7", u"Label11", u"3",
         u"4",      u"人民币 500 元", 360,  405, 1050, 900, 945,       735,       1215,       3300},
    };
    for (const LevelFrame &l : levels) {
        QGroupBox *frame = makeFrame(this, str(l.frame), str(l.title), 0x00FF00FF);
        placeTwips(frame, 135, l.top, 5655, 1305);
        placeTwips(makeLabel(frame, str(l.roundsLabel), QStringLiteral("抽奖次数：")), 270, 405,
                   900, 180);
        placeTwips(makeField(frame, l.roundsField, str(l.rounds)), 1260, 360, l.roundsWidth, 270);
        placeTwips(makeLabel(frame, str(l.winnersLabel), QStringLiteral("每次中奖人数：")), 2925,
                   l.winnersLabelTop, 1260, 180);
        placeTwips(makeField(frame, l.winnersField, str(l.winners)), 4320, l.winnersTop,
                   l.winnersWidth, 270);
        placeTwips(makeLabel(frame, str(l.prizeLabel), QStringLiteral("奖品名称：")), 270,
                   l.prizeLabelTop, 900, 180);
        // The prize field gives up 1000 twips so the 960-twip picture button fits after it: for
        // the first level the field ends at 1260 + 2255 = 3515 and the button starts at 1260 +
        // 3255 − 960 = 3555.
        placeTwips(makeField(frame, l.prizeField, str(l.prize)), l.prizeLeft, l.prizeTop,
                   l.prizeWidth - 1000, 285);
        // The level's picture: 选择图片… chooses one, 清除图片 takes it off.
        const int flag = l.roundsField == 1 ? 1 : l.roundsField == 3 ? 2 : 3;
        // The flag comes from the level's rounds field: 1 gives the first level, 3 the second, 5
        // the third. It indexes m_pictures, m_pictureButtons and m_pictureSaved alike.
        auto *picture = new QPushButton(frame);
        picture->setObjectName(QStringLiteral("picture%1").arg(flag));
        placeTwips(picture, l.prizeLeft + l.prizeWidth - 960, l.prizeTop - 15, 960, 315);
        // One button both chooses and clears: with no picture it opens the chooser, otherwise it
        // removes the picture. Either path ends in showPicture, which relabels it.
        connect(picture, &QPushButton::clicked, this, [this, flag] {
            if (m_pictures[size_t(flag)].isEmpty())
                choosePicture(flag);
            else
                clearPicture(flag);
        });
        m_pictureButtons[size_t(flag)] = picture;
    }
    // Label8 and Label1 keep their set twip width; only the captions inside the frames are resized
    // to their text.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label != label8 && label != label1)
            label->adjustSize(); // the small captions must not be cut off
    }

    m_levels = new PrizeLevelsPanel(this);
    placeTwips(m_levels, 5910, 495, 2955, 6750);

    m_ok = new QPushButton(QStringLiteral("确 定"), this);
    m_ok->setObjectName(QStringLiteral("ok"));
    placeTwips(m_ok, 1080, 6840, 1125, 405);
    m_reset = new QPushButton(QStringLiteral("重 置"), this);
    m_reset->setObjectName(QStringLiteral("reset"));
    placeTwips(m_reset, 4005, 6795, 1125, 405);
    connect(m_ok, &QPushButton::clicked, this, &PrizeSettingsForm::ok_Click);
    connect(m_reset, &QPushButton::clicked, this, &PrizeSettingsForm::reset_Click);

    // The author credit: off to the right of the client area, saved but never seen.
    placeTwips(makeField(this, 12, AuthorCredit::alias()), 9045, 1530, 1545, 285);
    placeTwips(makeField(this, 13, AuthorCredit::qq()), 9000, 1890, 1680, 330);
    placeTwips(makeField(this, 14, AuthorCredit::weChat()), 9045, 2340, 1770, 375);

    // Fields 1, 3, 4, 5 and 6 get the Strict key filter and field 2 the Loose one; no other field
    // gets a filter here.
    for (int number : {1, 3, 4, 5, 6})
        KeyFilters::install(m_fields[size_t(number)], KeyFilters::Kind::Strict);
    KeyFilters::install(m_fields[2], KeyFilters::Kind::Loose);

    // Tab runs OK, Reset, then Text1 through Text14, including the author fields placed outside
    // the client area.
    QWidget *previous = m_ok;
    setTabOrder(m_ok, m_reset);
    previous = m_reset;
    for (int number = 1; number <= 14; ++number) {
        setTabOrder(previous, m_fields[size_t(number)]);
        previous = m_fields[size_t(number)];
    }
}

// Each of the eleven loaded fields is overwritten with what ReadIni returns for its key, with an
// empty string passed as the default.
void PrizeSettingsForm::Form_Load()
{
    // Titles, then per level rounds, winners and prize: the file's order of keys.
    for (int k = 0; k < kLoadedSettings; ++k) {
        const Setting &s = kSettings[k];
        m_fields[size_t(s.field)]->setText(ReadIni(str(s.section), str(s.key), QString()));
    }
    for (int flag = 1; flag <= 3; ++flag) {
        // m_pictureSaved records whether the file already holds the level's picture key. At OK
        // this decides whether an empty name must still be written.
        const QString name = PeekIni(levelSection(flag), PrizePictures::settingsKey());
        m_pictureSaved[size_t(flag)] = !name.isEmpty();
        m_pictures[size_t(flag)] = name;
        showPicture(flag);
    }
    // The further levels never write the file when read: a file without them stays as it was.
    PrizePlan levels;
    PrizeLevelsSettings::readPrizeLevels(levels);
    m_levels->setLevels(levels);
}

// The label and tooltip follow the name held in memory. Empty shows 选择图片… with no tooltip; a name
// shows 清除图片 and a tooltip with the name.
void PrizeSettingsForm::showPicture(int flag)
{
    const QString name = m_pictures[size_t(flag)];
    QPushButton *button = m_pictureButtons[size_t(flag)];
    button->setText(name.isEmpty() ? QStringLiteral("选择图片…") : QStringLiteral("清除图片"));
    button->setToolTip(name.isEmpty() ? QString() : QStringLiteral("奖品图片：") + name);
}

// A cancelled or refused choice returns empty and leaves any current picture as it was.
void PrizeSettingsForm::choosePicture(int flag)
{
    const QString name = PrizePictureChoice::choose();
    if (name.isEmpty())
        return;
    m_pictures[size_t(flag)] = name;
    showPicture(flag);
}

// Only memory changes; the empty name reaches the file at the next OK, and only when
// m_pictureSaved is set.
void PrizeSettingsForm::clearPicture(int flag)
{
    m_pictures[size_t(flag)].clear();
    showPicture(flag);
}

// std::array::at throws std::out_of_range outside 0 … 14; number 0 returns the null slot.
QLineEdit *PrizeSettingsForm::field(int number) const
{
    return m_fields.at(size_t(number));
}

QString PrizeSettingsForm::fieldText(int number) const
{
    return field(number)->text();
}

// Only fields 1…11 enter the plan, so the author credit fields 12…14 stay out. The pictures are
// copied as they stand, and fillPlan then lets the panel add its part.
PrizePlan PrizeSettingsForm::plan() const
{
    PrizePlan plan;
    for (int number = 1; number <= 11; ++number)
        plan.fields[size_t(number)] = fieldText(number);
    plan.pictures = m_pictures;
    m_levels->fillPlan(plan);
    return plan;
}

void PrizeSettingsForm::showForward()
{
    WindowSetup::showForward(this, m_shownBefore);
    m_ok->setFocus();
}

void PrizeSettingsForm::ok_Click()
{
    // The field shows what the file will hold: a pasted value's line breaks as blanks.
    for (QLineEdit *field : m_fields) {
        // The text is replaced only where oneLine changes it, so untouched fields keep their
        // cursor and undo history.
        if (field && oneLine(field->text()) != field->text())
            field->setText(oneLine(field->text()));
    }
    m_levels->keepToOneLine();
    // A further level that cannot be saved is said before anything is written.
    const QString levelsProblem = m_levels->problem();
    if (!levelsProblem.isEmpty()) {
        showMessage(levelsProblem);
        return;
    }
    // saved gathers every write's result. Each write is called before the && test, so a failed
    // write never skips the writes after it.
    bool saved = true;
    for (const Setting &s : kSettings)
        saved = WriteIni(str(s.section), str(s.key), fieldText(s.field)) && saved;
    // A level's picture joins the file only once one is chosen: without pictures the file
    // stays as it always was.
    for (int flag = 1; flag <= 3; ++flag) {
        const QString &name = m_pictures[size_t(flag)];
        // A level without a picture is skipped only while the file has never held its key. Once it
        // has, the empty name is written, so a cleared picture is cleared in the file too.
        if (name.isEmpty() && !m_pictureSaved[size_t(flag)])
            continue;
        saved = WriteIni(levelSection(flag), PrizePictures::settingsKey(), name) && saved;
        m_pictureSaved[size_t(flag)] = true;
    }
    // The further levels are written from plan(), which holds the fields as just put on one line
    // together with the panel's levels.
    saved = PrizeLevelsSettings::writePrizeLevels(plan()) && saved;

    // Emitted before the count check, so the new titles go out even when the counts are refused
    // below.
    emit titlesChanged(fieldText(7), fieldText(8));

    bool usable = true;
    // m_counts[k] takes the leading number of field kCountFields[k]. The count must be non-zero
    // there and must also pass isUsableCount: "3" passes both, "0" fails both.
    for (size_t k = 0; k < m_counts.size(); ++k) {
        const QString text = fieldText(kCountFields[k]);
        m_counts[k] = NumericText::leadingNumber(text);
        // A count must also convert to a whole number from 1 to 32767, as the roster load will
        // convert it: a negative, fractional-below-one or out-of-range count cannot be drawn.
        usable = usable && m_counts[k] != 0 && isUsableCount(text);
    }
    // The window stays open and accepted is not emitted, although the writes above have already
    // run.
    if (!usable) {
        showMessage(QStringLiteral("系统奖项、信息设置出错！重新设置"));
        return;
    }
    if (!saved) {
        // The settings hold for this run; only the file could not take them.
        showMessage(QStringLiteral("奖项设置无法保存到设置文件（磁盘已满或只读）：") +
                    GetIniPath() +
                    QStringLiteral("\n本次运行仍按这些设置抽奖；请检查磁盘后再点 “确 定” 保存。"));
        // Accepted as after a successful save; only the message differs.
        emit accepted();
        hide();
        return;
    }
    showMessage(QStringLiteral("系统奖项、信息设置成功并已保存！"));
    emit accepted();
    hide();
}

// Only the six count fields are emptied; titles, prizes, pictures and the file stay as they were
// until OK.
void PrizeSettingsForm::reset_Click()
{
    for (int number : kCountFields)
        field(number)->setText(QString());
}
