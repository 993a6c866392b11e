#pragma once
// The catalogue bodies that act on the device rather than the project:
// abrir_no_aparelho opens a link or a file in the desktop's default program,
// ver_aparelho reads the visible controls and controlar_aparelho acts on
// them (controle_aparelho.hpp).
#include <functional>
#include <optional>
#include <string>

#include "base/tarefa.hpp"

namespace zerezi {

// Opens an http(s) or file: address in the desktop's default program; false
// when no program took it. Installed by the layer that owns the desktop's
// opener; without one nothing is opened.
using AbrirNoAparelho = std::function<base::Tarefa<bool>(std::string uri)>;
AbrirNoAparelho& aberturaNoAparelho();

void registrarFerramentasDoAparelho();

namespace ferramentas {
// Why a file the model named may not be opened (a program, a script or a
// launcher, by name, execute bit or first bytes, or no plain file or
// folder), or none. Blocking.
std::optional<std::string> _porQueNaoAbrirNoAparelho(const std::string& caminho);
} // namespace ferramentas

} // namespace zerezi
