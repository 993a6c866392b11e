#pragma once
// The host's GTK application: one window per process, shaped by the command line.
#include <gtk/gtk.h>

#include "motor/entrada.hpp"
#include "plataforma/identidade.hpp"

G_BEGIN_DECLS
#define MY_TYPE_APPLICATION (my_application_get_type())
G_DECLARE_FINAL_TYPE(MyApplication, my_application, MY, APPLICATION, GtkApplication)
G_END_DECLS

namespace host {

inline constexpr const char* kIdDaAplicacao = plataforma::kIdDaAplicacao;
inline constexpr const char* kTituloDaJanela = "varnoque_zu";

// `entrada` is the application module's entry that the engine view runs.
MyApplication* my_application_new(motor::EntradaDoApp entrada);

} // namespace host
