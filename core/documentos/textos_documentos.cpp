#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Documento anexado", "Attached document", "Documento adjunto", "添付ドキュメント"},
    {"documento cortado aqui: é maior que cabe numa mensagem", "document cut here: it is larger than fits in a message",
     "documento cortado aquí: es más grande de lo que cabe en un mensaje",
     "ドキュメントはここで切り詰められました: 1 つのメッセージに収まらない大きさです"},
    {"fim do documento", "end of document", "fin del documento", "ドキュメントの終わり"},
};

RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
