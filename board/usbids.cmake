# The board's USB IDs, in hexadecimal: the Leonardo's product under both
# makers' vendor IDs, and the product ID its boot loader shows during an
# upload. The one place they are written: the C++ constants (usbids.h), the
# udev rule and the metainfo's modalias lines are made from them. Included by
# the build and by scripts (cmake -P), so it only sets variables.
set(ZINTO_USB_VENDORS 2341 2A03)
set(ZINTO_USB_PRODUCT 8036)
set(ZINTO_USB_BOOTLOADER_PRODUCT 0036)
