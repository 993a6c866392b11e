#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Abra um arquivo da conversa ou do projeto para visualizar.", "Open a file from the conversation or the project to view it.",
     "Abre un archivo de la conversación o del proyecto para verlo.", "表示するには、会話またはプロジェクトのファイルを開いてください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
