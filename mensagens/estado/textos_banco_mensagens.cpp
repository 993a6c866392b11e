// Translations of the inbox store's texts.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhasDoBancoMensagens[] = {
    {"Mensagem indisponível para fixar.", "This message cannot be pinned.", "Este mensaje no se puede fijar.",
     "このメッセージは固定できません。"},
};
RegistroDeTabela registroDoBancoMensagens(kLinhasDoBancoMensagens);

} // namespace
} // namespace zerezi::textos
