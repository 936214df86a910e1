/*
 * Holds the pointer that IDEService queries, null until it is set.
 */
#include "ide/ToolsAPI.h"

IBorlandIDEServices* BorlandIDEServices = nullptr;
