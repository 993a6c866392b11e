#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDosCheckpointsDaConversa[] = {
    {"Nenhuma alteração de arquivo nesta conversa.", "No file changes in this conversation.",
     "No hay cambios de archivos en esta conversación.", "この会話ではファイルの変更はありません。"},
};
RegistroDeTabela registroDosCheckpointsDaConversa(kLinhasDosCheckpointsDaConversa);
} // namespace
} // namespace zerezi::textos
