// Translations of the test models page.
#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_modelos_teste_detalhe {

constexpr Traducao kLinhas[] = {
    {"Testers, Parceiros, equipe e isentos veem sozinhos. Você sempre vê. Aqui você libera alguém de fora ou "
     "bloqueia alguém de dentro.",
     "Testers, partners, staff and exempt accounts see it by themselves. You always see it. Here you allow someone "
     "from outside or block someone from inside.",
     "Testers, socios, equipo y exentos lo ven solos. Tú siempre lo ves. Aquí liberas a alguien de fuera o bloqueas "
     "a alguien de dentro.",
     "テスター・パートナー・チーム・免除アカウントは自動で見えます。あなたは常に見えます。ここでは外部の人を許可したり"
     "、内部の人をブロックしたりします。"},
    {"Testers e Parceiros", "Testers and Partners", "Testers y Socios", "テスターとパートナー"},
    {"Isentos", "Exempt", "Exentos", "免除"},
    {"já vê pelo grupo", "already sees it through the group", "ya lo ve por el grupo", "グループで表示済み"},
    {"sempre vê", "always sees it", "siempre lo ve", "常に表示"},
    {"Digite ao menos 2 letras.", "Type at least 2 letters.", "Escribe al menos 2 letras.",
     "2文字以上入力してください。"},
    {"Nenhuma pessoa encontrada.", "No one found.", "No se encontró a nadie.", "見つかりませんでした。"},
    {"Bloquear neste modelo", "Block on this model", "Bloquear en este modelo", "このモデルでブロック"},
    {"Tirar acesso", "Remove access", "Quitar acceso", "アクセスを外す"},
    {"E-mail copiado", "E-mail copied", "Correo copiado", "メールをコピーしました"},
    {"fora do ar", "offline", "fuera de línea", "停止中"},
    {"Ninguém neste grupo.", "No one in this group.", "Nadie en este grupo.", "このグループには誰もいません。"},
    {"Desligado neste modelo.", "Off for this model.", "Desactivado en este modelo.", "このモデルではオフです。"},
    {"Liberados à parte", "Allowed separately", "Liberados aparte", "個別に許可"},
    {"Ninguém liberado à parte.", "No one allowed separately.", "Nadie liberado aparte.",
     "個別に許可された人はいません。"},
    {"Adicionar pessoa", "Add person", "Añadir persona", "人を追加"},
    {"Nenhum modelo de teste agora.", "No test models right now.", "No hay modelos de prueba ahora.",
     "現在テストモデルはありません。"},
};
RegistroDeTabela registro(kLinhas);

} // namespace textos_modelos_teste_detalhe
} // namespace zerezi::textos
