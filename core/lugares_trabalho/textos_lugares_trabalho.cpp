#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Nuvem do Zerezi", "Zerezi cloud", "Nube de Zerezi", "Zereziクラウド"},
    {"Este aparelho", "This device", "Este dispositivo", "このデバイス"},
    {"Pasta de conversas", "Conversation folder", "Carpeta de conversaciones", "会話フォルダー"},
    {"PC de {pessoa}", "{pessoa}'s PC", "PC de {pessoa}", "{pessoa}のPC"},
    {"IA compartilhada pela equipe", "AI shared by the team", "IA compartida por el equipo", "チームが共有するAI"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
