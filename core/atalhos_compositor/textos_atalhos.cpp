#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"do projeto", "from the project", "del proyecto", "プロジェクトから"},
    {"O nome do comando aceita letras minúsculas, números, - e _.",
     "A command name takes lower-case letters, digits, - and _.",
     "El nombre del comando admite minúsculas, números, - y _.",
     "コマンド名に使えるのは小文字、数字、- と _ です。"},
    {"O comando precisa de um texto.", "The command needs a text.", "El comando necesita un texto.",
     "コマンドにはテキストが必要です。"},
    {"Não foi possível salvar o comando.", "The command could not be saved.", "No se pudo guardar el comando.",
     "コマンドを保存できませんでした。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
