# Writes the udev rule for the board's USB IDs (board/usbids.cmake) to the
# path in ZINTO_UDEV_RULE. Run by the build (packaging/CMakeLists.txt) and,
# before anything is built, by scripts/install-deps.sh:
#   cmake -DZINTO_UDEV_RULE=PATH -P packaging/udev/rule.cmake
if(NOT ZINTO_UDEV_RULE)
  message(FATAL_ERROR "rule.cmake: set ZINTO_UDEV_RULE to the file to write")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/../../board/usbids.cmake)

# sysfs shows the IDs in lower case, and udev compares them as text.
string(TOLOWER "${ZINTO_USB_VENDORS}" vendors)
string(JOIN ", " ZINTO_USB_VENDOR_TEXT ${ZINTO_USB_VENDORS})
set(lines)
# The HID device of a running sketch for the bridge; the serial port of the
# sketch and of the boot loader for uploads.
foreach(match "hidraw;${ZINTO_USB_PRODUCT}" "tty;${ZINTO_USB_PRODUCT}" "tty;${ZINTO_USB_BOOTLOADER_PRODUCT}")
  list(GET match 0 subsystem)
  list(GET match 1 product)
  string(TOLOWER "${product}" product)
  foreach(vendor ${vendors})
    list(APPEND lines "SUBSYSTEM==\"${subsystem}\", ATTRS{idVendor}==\"${vendor}\", ATTRS{idProduct}==\"${product}\", MODE=\"0660\", GROUP=\"plugdev\", TAG+=\"uaccess\"")
  endforeach()
endforeach()
string(JOIN "\n" ZINTO_UDEV_LINES ${lines})
configure_file(${CMAKE_CURRENT_LIST_DIR}/60-zinto-leonardo.rules.in ${ZINTO_UDEV_RULE} @ONLY)
