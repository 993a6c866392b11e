#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhasDoRelato[] = {
    {"Não consegui registrar agora. Tenta de novo?", "I couldn't file this now. Try again?",
     "No pude registrarlo ahora. ¿Lo intentas de nuevo?", "今は登録できませんでした。もう一度試しますか？"},
};
RegistroDeTabela registroDoRelato(kLinhasDoRelato);
} // namespace
} // namespace zerezi::textos
