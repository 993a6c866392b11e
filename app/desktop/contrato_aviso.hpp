#pragma once
// What every notice with a picture carries besides its fields: the toast
// description of the notice, and the letters drawn for a sender without a
// picture.
#include <string>
#include <string_view>

namespace zerezi::contrato_aviso {

// The toast XML of a notice; `imagem` must be an absolute local path, else
// std::invalid_argument "Avatar precisa ser um arquivo local".
std::string xmlDoToast(const std::string& imagem, const std::string& texto, const std::string& titulo);

// One or two upper-case letters: the first word's and the last word's; "O"
// for a blank name.
std::string iniciaisDoAviso(std::string_view nome);

} // namespace zerezi::contrato_aviso
