#pragma once

// The admin control dialogs the dashboard opens: the admin PIN prompt, the
// PIN reset by the store owner and the admin control settings.
#include "screens/billing_dashboard/shared/admin_pin_dialog.h"
#include "screens/billing_dashboard/shared/admin_pin_recovery_dialog.h"
#include "screens/billing_dashboard/shared/admin_settings_dialog.h"
