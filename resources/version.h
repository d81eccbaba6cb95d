/* The product's identity, shared by the version resource and the core. */
#ifndef ZAN_VERSION_H
#define ZAN_VERSION_H

#define ZAN_PRODUCT_NAME "Vantor Plugin - Meshpatch"
#define ZAN_LIBRARY_NAME "Zan"
#define ZAN_COMPANY_NAME "Meshpatch Developers"
#define ZAN_VERSION_TEXT "1.00"
#define ZAN_VERSION_BINARY 1, 0, 0, 0

#endif
