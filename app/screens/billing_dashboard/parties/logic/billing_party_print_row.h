#pragma once

#include "services/printer_service/billing_party_print_row.h"
