// The library pieces under a display.
