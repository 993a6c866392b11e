#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"A conversa que delegou este trabalho não existe mais.", "The conversation that delegated this work no longer exists.", "La conversación que delegó este trabajo ya no existe.", "この作業を依頼した会話はもう存在しません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
