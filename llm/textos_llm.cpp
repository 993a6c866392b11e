#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Não consegui concluir mesmo depois de revisar as falhas automaticamente. O que deu certo foi preservado; confira abaixo o que ainda ficou pendente.",
     "I couldn't finish even after reviewing the failures automatically. What worked was kept; see below what is still pending.",
     "No pude terminar ni siquiera después de revisar los fallos automáticamente. Lo que funcionó se conservó; revisa abajo lo que quedó pendiente.",
     "失敗を自動的に見直しても完了できませんでした。うまくいった部分は保持されています。未完了の内容は以下を確認してください。"},
    {"Revendo o que falhou e continuando automaticamente…",
     "Reviewing what failed and continuing automatically…",
     "Revisando lo que falló y continuando automáticamente…",
     "失敗した内容を見直して自動的に続行しています…"},
    {"O motor oficial ainda não está disponível neste aparelho.",
     "The official engine is not available on this device yet.",
     "El motor oficial aún no está disponible en este dispositivo.",
     "公式エンジンはこのデバイスではまだ利用できません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
