#pragma once
// A small drop-down form: a button that opens its fields, and "Continuar",
// which hands the trimmed values over only when none is empty.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"

namespace zerezi::git_tarefa_paralela {

using EnvioDoFormulario = std::function<base::Tarefa<void>(std::vector<std::string> valores)>;

// `iniciais` may be shorter than `campos`. A secret form hides what is typed.
// A failure of `enviar` shows as a top notice; so does an account that changed
// since the form was made, and then nothing is sent.
GtkWidget* FormularioParalelo(std::string rotulo, std::vector<std::string> campos, std::vector<std::string> iniciais,
                              bool secreto, EnvioDoFormulario enviar);

// Puts `valor` in field `campo` unless the person has changed that field.
void sugerirNoFormularioParalelo(GtkWidget* formulario, std::size_t campo, const std::string& valor);

} // namespace zerezi::git_tarefa_paralela
