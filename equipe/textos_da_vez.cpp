#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_da_vez_detalhe {
constexpr Traducao kLinhasDaVez[] = {
    {"Sem conexão com a conversa compartilhada. Tente de novo.",
     "No connection to the shared conversation. Try again.",
     "Sin conexión con la conversación compartida. Inténtalo de nuevo.",
     "共有された会話に接続できません。もう一度お試しください。"},
    {"Resposta interrompida.", "Answer interrupted.", "Respuesta interrumpida.", "回答が中断されました。"},
    {"Não consegui responder este pedido agora.", "I couldn't answer this request right now.",
     "No pude responder esta solicitud ahora.", "今はこのリクエストに回答できませんでした。"},
};
RegistroDeTabela registroDaVez(kLinhasDaVez);
} // namespace textos_da_vez_detalhe
} // namespace zerezi::textos
