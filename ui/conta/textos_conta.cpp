#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Boas-vindas ao Chat Zerezi IA", "Welcome to Chat Zerezi IA", "Te damos la bienvenida a Chat Zerezi IA",
     "Chat Zerezi IA へようこそ"},
    {"Adicione um provedor de IA para começar a conversar.", "Add an AI provider to start chatting.",
     "Agrega un proveedor de IA para empezar a conversar.", "会話を始めるには AI プロバイダーを追加してください。"},
    {"Pular boas-vindas", "Skip welcome", "Omitir la bienvenida", "ようこそをスキップ"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
