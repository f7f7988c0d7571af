/*
 * Builds the program's menu as a tree of QActions and submenus, each captioned from the Russian
 * cells of the main window's table and named after its design name. Every item's triggered signal
 * runs a TIconPopupMenu handler. Handlers either write a stored setting (autorun, clipboard
 * clearing, font size) or hand the command to the TrayMenuHost. Language items carry the tags 1
 * and 2 in an exclusive group. Font-size items carry their size as data in an optional-exclusive
 * group. TrayMenuHost's default about box and error report are defined here too.
 */
#include "ui/TrayMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QDesktopServices>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>
#include <iostream>
#include <stdexcept>
#include <string_view>

#include "i18n/Messages.h"
#include "i18n/StringTables.h"
#include "settings/uRegUtil.h"
#include "skin/WindowFont.h"
#include "ui/SubmenuPlacement.h"

// Registers the static library's tray_icons resources, which the options icon path below needs;
// the macro is used outside any namespace.
static void InitMenuResources() {
    Q_INIT_RESOURCE(tray_icons);
}

namespace ostrel {
namespace {

// The design captions are the Russian cells of the main window's table; the English ones
// arrive when the table is applied.
QString DesignCaption(std::string_view name) {
    // A linear scan in which the first row with the object's name and a Caption property wins.
    for (const TableRow& row : MainFormTable()) {
        if (row.object == name && row.property == TableProperty::Caption) {
            return QString::fromUtf8(row.russian.data(),
                                     static_cast<qsizetype>(row.russian.size()));
        }
    }
    // Without such a row the design name itself becomes the caption, for example "Options1".
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The submenu is a QObject child of its parent menu, so it is deleted with it; OpenBesideParent is
// installed before the submenu can ever be shown.
QMenu* AddSubmenu(QMenu* parent, const char* name) {
    auto* menu = new QMenu(DesignCaption(name), parent);
    menu->setObjectName(QString::fromLatin1(name));
    OpenBesideParent(menu);
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    parent->addMenu(menu);
    return menu;
}

// Named like the items so a separator can be found by its design name as well.
QAction* AddSeparator(QMenu* menu, const char* name) {
    QAction* separator = menu->addSeparator();
    separator->setObjectName(QString::fromLatin1(name));
    return separator;
}

}  // namespace

// The application font is set before the box is built, and exec blocks until Close is pressed.
void TrayMenuHost::ShowAboutBox(const QString& text) {
    UseWindowFontForApplication();
    QMessageBox box(QMessageBox::NoIcon, QString(), text, QMessageBox::Close, DialogParent());
    box.exec();
}

// The line is written to standard error before the modal box opens, so it appears even while the
// box waits.
void TrayMenuHost::ReportApplicationError(const QString& message) {
    std::cerr << "ostrel: " << message.toStdString() << '\n';
    UseWindowFontForApplication();
    QMessageBox::critical(DialogParent(), QStringLiteral("Ostrel"), message);
}

// The menu is built once here; the submenus are children of their parents, and the whole tree
// hangs off IconPopupMenu1.
TIconPopupMenu::TIconPopupMenu(TrayMenuHost& host, QObject* parent) : QObject(parent), host_(host) {
    InitMenuResources();
    // No QObject parent: this object owns the menu and deletes it in its destructor.
    IconPopupMenu1 = new QMenu();
    IconPopupMenu1->setObjectName(QStringLiteral("IconPopupMenu1"));

    ShowForm = AddItem(IconPopupMenu1, "ShowForm", &TIconPopupMenu::ShowFormClick);
    N1 = AddSeparator(IconPopupMenu1, "N1");

    Options1 = AddSubmenu(IconPopupMenu1, "Options1");
    Options1->menuAction()->setIcon(QIcon(QStringLiteral(":/ostrel/tray/options.svg")));

    Language1 = AddSubmenu(Options1, "Language1");
    languageGroup_ = new QActionGroup(this);
    languageGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    // Tag 1 goes to RU1 and 2 to ENEnglish1, the same numbers CheckLanguageItem uses; each lambda
    // captures its own tag by value.
    int tag = 1;
    for (const char* name : {"RU1", "ENEnglish1"}) {
        QAction* item = Language1->addAction(DesignCaption(name));
        item->setObjectName(QString::fromLatin1(name));
        item->setCheckable(true);
        item->setData(tag);
        languageGroup_->addAction(item);
        connect(item, &QAction::triggered, this, [this, tag] { host_.RU1Click(tag); });
        ++tag;
    }
    // Language1 holds only the two actions the loop added, in loop order.
    RU1 = Language1->actions().at(0);
    ENEnglish1 = Language1->actions().at(1);

    FontSize = AddSubmenu(Options1, "FontSize");
    fontSizeGroup_ = new QActionGroup(this);
    // Optional, so a stored size outside the list can leave every item unchecked.
    fontSizeGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // For size 15 the item is named "fs15" and holds 15 as data, which fsClick reads back.
    for (int size : kFontSizes) {
        QAction* item = FontSize->addAction(QString::number(size));
        item->setObjectName(QStringLiteral("fs%1").arg(size));
        item->setCheckable(true);
        item->setData(size);
        fontSizeGroup_->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { fsClick(item); });
        fsItems.push_back(item);
    }

    // Autorun and ClearBuf get their starting marks from the caller, not from here.
    Autorun = AddItem(Options1, "Autorun", &TIconPopupMenu::AutorunClick);
    Autorun->setCheckable(true);
    ClearBuf = AddItem(Options1, "ClearBuf", &TIconPopupMenu::ClearBufClick);
    ClearBuf->setCheckable(true);
    Setting = AddItem(Options1, "Setting", &TIconPopupMenu::SettingClick);

    N2 = AddSeparator(IconPopupMenu1, "N2");
    about = AddItem(IconPopupMenu1, "about", &TIconPopupMenu::aboutClick);
    Sait = AddItem(IconPopupMenu1, "Sait", &TIconPopupMenu::SaitClick);
    Update = AddItem(IconPopupMenu1, "Update", &TIconPopupMenu::UpdateClick);
    _Exit = AddItem(IconPopupMenu1, "_Exit", &TIconPopupMenu::_ExitClick);
}

TIconPopupMenu::~TIconPopupMenu() {
    delete IconPopupMenu1;
}

// The handler takes no arguments, so Qt drops triggered's checked flag when it calls it.
QAction* TIconPopupMenu::AddItem(QMenu* menu, const char* name, void (TIconPopupMenu::*handler)()) {
    QAction* item = menu->addAction(DesignCaption(name));
    item->setObjectName(QString::fromLatin1(name));
    connect(item, &QAction::triggered, this, handler);
    return item;
}

// The marks are compared by data, so a stored size of 14, which is not in kFontSizes, leaves every
// item unchecked.
void TIconPopupMenu::CheckFontSizeItem(int size) {
    for (QAction* item : fsItems) {
        item->setChecked(item->data().toInt() == size);
    }
}

void TIconPopupMenu::CheckLanguageItem(int language) {
    RU1->setChecked(language == 1);
    ENEnglish1->setChecked(language == 2);
}

// Size 15, for example, is written as FontSize1, kept as the current size, gives both text fields
// a font height of 18 pixels, and then checks fs15.
void TIconPopupMenu::ApplyFontSize(int size) {
    RegWriteInteger("FontSize1", size);
    fontSize_ = size;
    host_.SetTextFieldsFontHeight(size + 3);
    CheckFontSizeItem(size);
}

// A visible translation window is left as it is.
void TIconPopupMenu::ShowFormClick() {
    if (!host_.TranslationWindowVisible()) {
        host_.ShowEmptyTranslationWindow();
    }
}

void TIconPopupMenu::SettingClick() {
    host_.SettingClick();
}

void TIconPopupMenu::aboutClick() {
    host_.ShowAboutBox(host_.AboutText());
}

void TIconPopupMenu::SaitClick() {
    QDesktopServices::openUrl(
        QUrl(QString::fromUtf8(kSiteAddress.data(), static_cast<qsizetype>(kSiteAddress.size()))));
}

// Qt has already flipped the mark, so isChecked is the state being asked for.
void TIconPopupMenu::AutorunClick() {
    try {
        SetAutorun(Autorun->isChecked());
    } catch (const std::exception& error) {
        // Qt turned the mark before the entry was written: it shows what the desktop will do.
        Autorun->setChecked(IsAutorun());
        host_.ReportAutorunFailure(QString::fromUtf8(error.what()));
    }
}

// The mark is already inverted, so the value written is the new state.
void TIconPopupMenu::ClearBufClick() {
    RegWriteBool("ClearBuf1", ClearBuf->isChecked());
}

void TIconPopupMenu::fsClick(QAction* item) {
    ApplyFontSize(item->data().toInt());
}

void TIconPopupMenu::UpdateClick() {
    host_.UpdateClick();
}

void TIconPopupMenu::_ExitClick() {
    host_.CloseMainWindow();
}

}  // namespace ostrel
