#pragma once
// The GLib and GIO types that the task and cancellation headers name,
// declared without <gio/gio.h>: that header was most of the parse of the
// units that include them, and few of those call GIO. Same declarations as
// GLib's, so including both is fine.
typedef void* gpointer;
typedef struct _GObject GObject;
typedef struct _GSource GSource;
typedef struct _GCancellable GCancellable;
typedef struct _GAsyncResult GAsyncResult;
typedef void (*GAsyncReadyCallback)(GObject* source_object, GAsyncResult* res, gpointer data);
