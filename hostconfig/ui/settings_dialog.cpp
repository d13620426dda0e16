/*
 * Runs the settings dialog. Three tabs of controls are bound to SettingsForm fields through
 * member-pointer tables, so LoadControls, ReadControls and UpdateEnabling walk the same tables
 * instead of naming each control. session_ holds the stored settings and the pending secrets;
 * checking the key or password box opens the entry dialog through ChangeSecret, and Apply hands
 * the read form to session_.Apply. On first show a timer defers the administrator check, the
 * settings-password login and, in wizard mode, the Security Key prompt until the window is
 * visible. Handlers are disarmed only while the constructor loads values.
 */
#include "hostconfig/ui/settings_dialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <QValidator>

#include "hostconfig/core/log_file_actions.h"
#include "hostconfig/core/tool_environment.h"
#include "hostconfig/ui/message_box.h"

namespace qvn::hostconfig {
namespace {

// Single-shot delay between the first show and FirstTick.
constexpr int kFirstTickMs = 100;

// The port field takes digits only, five at the most.
class PortValidator : public QValidator {
  public:
    using QValidator::QValidator;
    // Returning Invalid rather than Intermediate makes QLineEdit refuse a keystroke that would
    // break the rule. The cursor position is not used.
    State validate(QString& input, int&) const override {
        return PortTextAcceptable(input.toStdString()) ? Acceptable : Invalid;
    }
};

template <typename Widget>
Widget* Named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QGroupBox* Group(ConfigText title, QWidget* parent) {
    return new QGroupBox(QtText(title), parent);
}

}  // namespace

SettingsDialog::SettingsDialog(bool wizard_mode, QWidget* parent)
    : ToolDialog("TPropertiesQVN_Host_Frm", parent),
      wizard_mode_(wizard_mode),
      filters_(this),
      entry_(this),
      folders_(this) {
    setWindowTitle(QtText(ConfigText::SettingsCaption));
    auto* layout = new QVBoxLayout(this);
    auto* pages = new QTabWidget(this);
    pages->setObjectName("PageControl1");
    pages->addTab(BuildSecurityPage(), QtText(ConfigText::PageSecurity));
    pages->addTab(BuildConnectionPage(), QtText(ConfigText::PageConnection));
    pages->addTab(BuildMiscellaneousPage(), QtText(ConfigText::PageMiscellaneous));
    layout->addWidget(pages);

    auto* buttons = new QHBoxLayout;
    auto* reset = Named(new QPushButton(QtText(ConfigText::ResetSettings), this), "Button1");
    auto* ok = Named(new QPushButton(QtText(ConfigText::ButtonPlainOK), this), "ButtonOK");
    auto* cancel = Named(new QPushButton(QtText(ConfigText::ButtonPlainCancel), this), "Button3");
    buttons->addWidget(reset);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // BindControls needs every control pointer, so it runs only after all three pages are built.
    BindControls();
    // Enter anywhere acts as OK, even on another button.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->window() == this) {
            button->setAutoDefault(false);
        }
    }
    ok->setDefault(true);
    connect(reset, &QPushButton::clicked, this, [this] { ResetSettings(); });
    connect(ok, &QPushButton::clicked, this, [this] { Apply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // A corrupted store is reported before any controls are loaded, with no parent because this
    // dialog is not shown yet.
    if (session_.corrupted()) {
        ShowError(nullptr, QtText(ConfigText::SettingsCorrupted));
    }
    // Disarming stops the key and password boxes, when they are checked from stored settings, from
    // opening the entry dialog during construction.
    handlers_armed_ = false;
    LoadControls();
    handlers_armed_ = true;
    ok->setFocus();

    // The timer is only configured here; showEvent starts it, so FirstTick runs with the dialog on
    // screen.
    first_tick_.setSingleShot(true);
    first_tick_.setInterval(kFirstTickMs);
    connect(&first_tick_, &QTimer::timeout, this, [this] { FirstTick(); });
}

QWidget* SettingsDialog::BuildSecurityPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* network = Group(ConfigText::GroupNetworkSecurity, page);
    auto* network_layout = new QVBoxLayout(network);
    security_key_use_ =
        Named(new QCheckBox(QtText(ConfigText::UseSecurityKey), network), "SecurityKeyUseCheckBox");
    network_layout->addWidget(security_key_use_);
    auto* note_row = new QHBoxLayout;
    note_row->addWidget(new QLabel(QtText(ConfigText::SecurityKeyNote), network), 1);
    change_key_ = Named(new QPushButton(QtText(ConfigText::ChangeKey), network), "Button2");
    note_row->addWidget(change_key_);
    network_layout->addLayout(note_row);
    layout->addWidget(network);

    auto* level = Group(ConfigText::GroupEncryptionLevel, page);
    auto* level_layout = new QVBoxLayout(level);
    level1_ = Named(new QRadioButton(QtText(ConfigText::Level1), level), "Level1RadioButton");
    level2_ = Named(new QRadioButton(QtText(ConfigText::Level2), level), "Level2RadioButton");
    level_layout->addWidget(level1_);
    level_layout->addWidget(level2_);
    layout->addWidget(level);

    auto* protect = Group(ConfigText::GroupSettingsSecurity, page);
    auto* protect_layout = new QVBoxLayout(protect);
    auto* protect_row = new QHBoxLayout;
    properties_protect_ =
        Named(new QCheckBox(QtText(ConfigText::UsePassword), protect), "PropertiesProtectCheckBox");
    protect_row->addWidget(properties_protect_, 1);
    change_password_ =
        Named(new QPushButton(QtText(ConfigText::ChangePassword), protect), "Button4");
    protect_row->addWidget(change_password_);
    protect_layout->addLayout(protect_row);
    protect_layout->addWidget(new QLabel(QtText(ConfigText::AdministratorNote), protect));
    layout->addWidget(protect);
    layout->addStretch();

    connect(security_key_use_, &QCheckBox::toggled, this,
            [this](bool checked) { SecurityKeyBoxChanged(checked); });
    connect(properties_protect_, &QCheckBox::toggled, this,
            [this](bool checked) { PasswordBoxChanged(checked); });
    // The result is not checked: a cancelled change keeps the old pending key and leaves the box
    // as it is.
    connect(change_key_, &QPushButton::clicked, this, [this] {
        ChangeSecret(entry_, SecretKind::SecurityKey, session_.pending().NewRSAPublicKey);
    });
    connect(change_password_, &QPushButton::clicked, this, [this] {
        ChangeSecret(entry_, SecretKind::SettingsPassword, session_.pending().NewPasswordHash);
    });
    return page;
}

QWidget* SettingsDialog::BuildConnectionPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* limit = Group(ConfigText::GroupConnectionLimit, page);
    auto* limit_layout = new QGridLayout(limit);
    use_limit_ = Named(new QCheckBox(QtText(ConfigText::LimitConnections), limit),
                       "UseConnectionLimitationCheckBox");
    max_count_ = Named(new QSpinBox(limit), "MaxCountConnectionsSpinEdit");
    // The spin box clamps input to kMaxCountLowest..kMaxCountHighest.
    max_count_->setRange(kMaxCountLowest, kMaxCountHighest);
    limit_layout->addWidget(use_limit_, 0, 0, 1, 2);
    limit_layout->addWidget(new QLabel(QtText(ConfigText::MaximumConnections), limit), 1, 0);
    limit_layout->addWidget(max_count_, 1, 1);
    layout->addWidget(limit);

    auto* tcp = Group(ConfigText::GroupTCPIP, page);
    auto* tcp_layout = new QHBoxLayout(tcp);
    tcp_layout->addWidget(new QLabel(QtText(ConfigText::PortNumber), tcp));
    port_ = Named(new QLineEdit(tcp), "PortNumEdit");
    port_->setValidator(new PortValidator(port_));
    // The length cap sits alongside the validator, so typing stops at the field's limit.
    port_->setMaxLength(static_cast<int>(kPortFieldLength));
    tcp_layout->addWidget(port_);
    tcp_layout->addStretch();
    layout->addWidget(tcp);

    auto* timeout = Group(ConfigText::GroupPeerTimeout, page);
    auto* timeout_layout = new QVBoxLayout(timeout);
    // Order matters: a button's position in timeouts_ is the TimeoutRadioButton value stored in
    // the form.
    const std::pair<ConfigText, const char*> timeout_buttons[] = {
        {ConfigText::Timeout30, "RadioButton15sec"},
        {ConfigText::Timeout90, "RadioButton60sec"},
        {ConfigText::TimeoutNever, "RadioButtonNever"}};
    for (const auto& [caption, name] : timeout_buttons) {
        timeouts_.push_back(Named(new QRadioButton(QtText(caption), timeout), name));
        timeout_layout->addWidget(timeouts_.back());
    }
    layout->addWidget(timeout);

    auto* filter = Group(ConfigText::GroupIPFilter, page);
    auto* filter_layout = new QHBoxLayout(filter);
    use_filtering_ =
        Named(new QCheckBox(QtText(ConfigText::UseIPFiltering), filter), "UseIPFilteringCheckBox");
    edit_filters_ =
        Named(new QPushButton(QtText(ConfigText::EditIPFilters), filter), "EditFilterringButton");
    filter_layout->addWidget(use_filtering_, 1);
    filter_layout->addWidget(edit_filters_);
    layout->addWidget(filter);
    layout->addStretch();

    connect(edit_filters_, &QPushButton::clicked, this, [this] { EditFilters(); });
    return page;
}

QWidget* SettingsDialog::BuildMiscellaneousPage() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);

    auto* logging = Group(ConfigText::GroupLogging, page);
    auto* grid = new QGridLayout(logging);
    log_use_ = Named(new QCheckBox(QtText(ConfigText::UseEventLog), logging), "LogUseCheckBox");
    logging_never_ =
        Named(new QRadioButton(QtText(ConfigText::NeverClearLog), logging), "LoggingRadioButton2");
    logging_clear_ =
        Named(new QRadioButton(QtText(ConfigText::ClearLogAbove), logging), "LoggingRadioButton1");
    log_size_ = Named(new QSpinBox(logging), "LogFileSizeSpinEdit");
    log_size_->setRange(kLogFileSizeLowest, kLogFileSizeHighest);
    grid->addWidget(log_use_, 0, 0, 1, 3);
    grid->addWidget(logging_never_, 1, 0, 1, 3);
    grid->addWidget(logging_clear_, 2, 0);
    grid->addWidget(log_size_, 2, 1);
    grid->addWidget(new QLabel(QtText(ConfigText::Megabytes), logging), 2, 2);
    grid->addWidget(new QLabel(QtText(ConfigText::PathToLogfile), logging), 3, 0, 1, 3);
    log_folder_ = Named(new QLineEdit(logging), "LogFileEdit");
    // Read-only, but eventFilter turns clicks and keys on it into the folder picker, so the path
    // changes only through that picker.
    log_folder_->setReadOnly(true);
    log_folder_->installEventFilter(this);
    select_folder_ =
        Named(new QPushButton(QtText(ConfigText::SelectFolder), logging), "DirSelect_SpeedButton");
    grid->addWidget(log_folder_, 4, 0, 1, 2);
    grid->addWidget(select_folder_, 4, 2);
    auto* log_buttons = new QHBoxLayout;
    show_log_ =
        Named(new QPushButton(QtText(ConfigText::ShowLogfile), logging), "ShowLogfileButton");
    clear_log_ =
        Named(new QPushButton(QtText(ConfigText::ClearLogfile), logging), "ClearLogfileButton");
    log_buttons->addWidget(show_log_);
    log_buttons->addWidget(clear_log_);
    grid->addLayout(log_buttons, 5, 0, 1, 3);
    layout->addWidget(logging);

    auto* tray = Group(ConfigText::GroupTrayIcon, page);
    auto* tray_layout = new QVBoxLayout(tray);
    hide_tray_ = Named(new QCheckBox(QtText(ConfigText::HideTrayIcon), tray), "TrayIconCheckBox");
    tray_layout->addWidget(hide_tray_);
    layout->addWidget(tray);
    layout->addStretch();

    connect(select_folder_, &QPushButton::clicked, this, [this] { ChooseLogFolder(); });
    connect(show_log_, &QPushButton::clicked, this, [this] { ShowLogfile(); });
    connect(clear_log_, &QPushButton::clicked, this, [this] { ClearLogfile(); });
    return page;
}

void SettingsDialog::BindControls() {
    // Each row pairs a widget with a pointer to its SettingsForm member. Load, read and enabling
    // all iterate these tables, so a new control needs a row here.
    checks_ = {
        {security_key_use_, &SettingsForm::SecurityKeyUseCheckBox},
        {properties_protect_, &SettingsForm::PropertiesProtectCheckBox},
        {log_use_, &SettingsForm::LogUseCheckBox},
        {use_limit_, &SettingsForm::UseConnectionLimitationCheckBox},
        {hide_tray_, &SettingsForm::TrayIconCheckBox},
        {use_filtering_, &SettingsForm::UseIPFilteringCheckBox},
    };
    // A button's index in its vector is the stored value. logging_clear_ is 0 and logging_never_
    // is 1, even though "never" is placed first on the page.
    radios_ = {
        {{level1_, level2_}, &SettingsForm::LevelRadioButton},
        {{logging_clear_, logging_never_}, &SettingsForm::LoggingRadioButton},
        {timeouts_, &SettingsForm::TimeoutRadioButton},
    };
    spins_ = {
        {log_size_, &SettingsForm::LogFileSizeSpinEdit},
        {max_count_, &SettingsForm::MaxCountConnectionsSpinEdit},
    };
    texts_ = {
        {log_folder_, &SettingsForm::LogFileEdit},
        {port_, &SettingsForm::PortNumEdit},
    };
    // Each row lists the widgets enabled or disabled together by one ControlEnabling flag.
    enabling_ = {
        {{level1_, level2_}, &ControlEnabling::LevelRadioButtons},
        {{change_key_}, &ControlEnabling::ChangeKeyButton},
        {{change_password_}, &ControlEnabling::ChangePasswordButton},
        {{max_count_}, &ControlEnabling::MaxCountConnectionsSpinEdit},
        {{edit_filters_}, &ControlEnabling::EditFilterringButton},
        {{logging_clear_, logging_never_, log_folder_, select_folder_, show_log_, clear_log_},
         &ControlEnabling::LoggingControls},
        {{log_size_}, &ControlEnabling::LogFileSizeSpinEdit},
    };
    // Any check box or radio change re-evaluates enabling. Changes to spin boxes and text fields
    // do not trigger it.
    for (const CheckBinding& check : checks_) {
        connect(check.box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    }
    for (const RadioBinding& radio : radios_) {
        for (QRadioButton* button : radio.buttons) {
            // Switching within a group fires toggled on two buttons, one going off and one on, so
            // enabling is recomputed twice.
            connect(button, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
        }
    }
}

void SettingsDialog::LoadControls() {
    const SettingsForm form = LoadSettingsForm(session_.settings());
    for (const CheckBinding& check : checks_) {
        check.box->setChecked(form.*check.value);
    }
    for (const RadioBinding& radio : radios_) {
        const uint32_t index = form.*radio.value;
        // An index past the group's size checks nothing and leaves the group as it was.
        if (index < radio.buttons.size()) {
            radio.buttons[index]->setChecked(true);
        }
    }
    for (const SpinBinding& spin : spins_) {
        spin.spin->setValue(form.*spin.value);
    }
    for (const TextBinding& text : texts_) {
        text.edit->setText(QString::fromStdString(form.*text.value));
    }
    // The filter dialog receives the loaded lines, replacing whatever its editor held.
    filters_.SetLines(form.IPListBox);
    // Recomputed once at the end because the toggled signals fired while the form was only partly
    // loaded.
    UpdateEnabling();
}

SettingsForm SettingsDialog::ReadControls() const {
    SettingsForm form;
    for (const CheckBinding& check : checks_) {
        form.*check.value = check.box->isChecked();
    }
    for (const RadioBinding& radio : radios_) {
        // Starts at kNoRadioChecked and keeps the index of the last checked button. An exclusive
        // group has at most one, e.g. level2_ checked gives 1.
        form.*radio.value = kNoRadioChecked;
        for (uint32_t index = 0; index < radio.buttons.size(); ++index) {
            if (radio.buttons[index]->isChecked()) {
                form.*radio.value = index;
            }
        }
    }
    for (const SpinBinding& spin : spins_) {
        form.*spin.value = spin.spin->value();
    }
    for (const TextBinding& text : texts_) {
        form.*text.value = text.edit->text().toStdString();
    }
    // The filter lines come from the filter dialog's editor, not from a widget on these pages.
    form.IPListBox = filters_.Lines();
    return form;
}

void SettingsDialog::UpdateEnabling() {
    // Enabling is derived from the current controls, not the stored settings, so it follows
    // unsaved edits.
    const ControlEnabling enabling = EnablingOf(ReadControls());
    for (const EnablingBinding& binding : enabling_) {
        for (QWidget* widget : binding.widgets) {
            widget->setEnabled(enabling.*binding.enabled);
        }
    }
}

void SettingsDialog::SecurityKeyBoxChanged(bool checked) {
    if (!checked) {
        // Unchecking wipes any pending new key, so a key typed earlier in this session is dropped.
        WipeOctets(session_.pending().NewRSAPublicKey);
        return;
    }
    // While disarmed, checking only reflects stored state. Armed, a cancelled or failed entry
    // unchecks the box, and that setChecked(false) re-enters this handler with false, wiping the
    // pending key.
    if (handlers_armed_ &&
        !ChangeSecret(entry_, SecretKind::SecurityKey, session_.pending().NewRSAPublicKey)) {
        security_key_use_->setChecked(false);
    }
}

void SettingsDialog::PasswordBoxChanged(bool checked) {
    if (!checked) {
        WipeOctets(session_.pending().NewPasswordHash);
        return;
    }
    if (handlers_armed_ &&
        !ChangeSecret(entry_, SecretKind::SettingsPassword, session_.pending().NewPasswordHash)) {
        properties_protect_->setChecked(false);
    }
}

void SettingsDialog::showEvent(QShowEvent* event) {
    ToolDialog::showEvent(event);
    // A show while the timer is running does not restart it. A show after it has fired starts it
    // again.
    if (!first_tick_.isActive()) {
        first_tick_.start();
    }
}

// The access check and the login wait until the dialog is on the screen.
void SettingsDialog::FirstTick() {
    // A non-root user is refused when the settings root is LocalMachine, and the dialog closes as
    // Rejected.
    if (!IsUserAdministrator() &&
        host::ToolSettingsRoot() == platform::RegistryHive::LocalMachine) {
        ShowError(this, QtText(ConfigText::AccessDenied));
        reject();
        return;
    }
    // The login is asked only when a hash is stored and the protect box was loaded checked. A
    // wrong, cancelled or failed login closes the dialog.
    if (!session_.settings().HashOfPassword.empty() && properties_protect_->isChecked() &&
        !LoginWithSettingsPassword(this, session_.settings().HashOfPassword)) {
        reject();
        return;
    }
    if (!wizard_mode_) {
        return;
    }
    // In wizard mode a key already in use is offered for change. Otherwise checking the box fires
    // SecurityKeyBoxChanged with handlers armed, which opens the same entry and unchecks the box
    // again if it is cancelled.
    if (security_key_use_->isChecked()) {
        ChangeSecret(entry_, SecretKind::SecurityKey, session_.pending().NewRSAPublicKey);
    } else {
        security_key_use_->setChecked(true);
    }
}

void SettingsDialog::EditFilters() {
    // The result is not used: the edited list stays in filters_ and ReadControls picks it up. Only
    // the editor's Cancel button rolls it back.
    filters_.exec();
}

bool SettingsDialog::eventFilter(QObject* watched, QEvent* event) {
    const bool asks_for_folder =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress;
    // The enabled check keeps a disabled logging group from opening the picker.
    if (watched == log_folder_ && asks_for_folder && log_folder_->isEnabled()) {
        // Tab and Backtab still move the focus on.
        const bool focus_key = event->type() == QEvent::KeyPress &&
                               (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab ||
                                static_cast<QKeyEvent*>(event)->key() == Qt::Key_Backtab);
        if (!focus_key) {
            ChooseLogFolder();
            // Returning true consumes the event, so the read-only edit gets neither the click nor
            // the key.
            return true;
        }
    }
    return ToolDialog::eventFilter(watched, event);
}

void SettingsDialog::ChooseLogFolder() {
    // The current path is the start folder; a missing path makes the picker start in the home
    // directory.
    if (folders_.ChooseFolder(log_folder_->text())) {
        log_folder_->setText(folders_.ChosenFolder());
    }
}

void SettingsDialog::ShowLogfile() {
    // FindLogFile reports problems as a message; an empty message means path names a file to open.
    const LogFileLookup found = FindLogFile(log_folder_->text().toStdString());
    if (!found.message.empty()) {
        ShowError(this, QtText(found.message));
        return;
    }
    // The log is opened with the desktop's default handler for its file type.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(found.path)));
}

void SettingsDialog::ClearLogfile() {
    // Whatever text ClearLogFile returns is shown in the error box.
    ShowError(this, QtText(ClearLogFile(log_folder_->text().toStdString())));
}

void SettingsDialog::ResetSettings() {
    // Only session_ is reset. LoadControls then runs with handlers armed, so a reset that checks
    // the key or password box opens the entry dialog.
    session_.ResetToDefaults();
    LoadControls();
}

void SettingsDialog::Apply() {
    SettingsForm form = ReadControls();
    // session_.Apply decides both what to report and whether the dialog closes.
    const ApplyOutcome outcome = session_.Apply(form);
    // The two outcomes are independent: a message can be shown and the dialog still close.
    if (outcome.message) {
        ShowError(this, QtText(*outcome.message));
    }
    if (outcome.close_dialog) {
        accept();
    }
}

}  // namespace qvn::hostconfig
