#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace textos_criar_equipe_detalhe {
constexpr Traducao kLinhas[] = {
    {"Nova equipe", "New team", "Nuevo equipo", "新しいチーム"},
    {"Logo e cor", "Logo and colour", "Logo y color", "ロゴと色"},
    {"Convidar", "Invite", "Invitar", "招待"},
    {"Pode convidar depois", "You can invite later", "Puedes invitar después", "あとで招待できます"},
    {"Criar equipe", "Create team", "Crear equipo", "チームを作成"},
    {"Como a equipe se chama?", "What is the team called?", "¿Cómo se llama el equipo?", "チームの名前は？"},
    {"Aparece para quem você convidar. Dá para mudar depois.",
     "Shown to the people you invite. You can change it later.",
     "Lo verán las personas que invites. Puedes cambiarlo después.", "招待した人に表示されます。あとで変更できます。"},
    {"Nome da equipe", "Team name", "Nombre del equipo", "チーム名"},
    {"Ex.: Loja Centro, Time de vendas", "E.g. Downtown Store, Sales team", "Ej.: Tienda Centro, Equipo de ventas",
     "例：中央店、営業チーム"},
    {"Descrição (opcional)", "Description (optional)", "Descripción (opcional)", "説明（任意）"},
    {"Do que a equipe cuida", "What the team takes care of", "De qué se ocupa el equipo", "チームの担当"},
    {"Logo e cor da equipe", "Team logo and colour", "Logo y color del equipo", "チームのロゴと色"},
    {"Sem logo, a equipe usa a inicial do nome na cor escolhida.",
     "Without a logo, the team shows the initial of its name in the chosen colour.",
     "Sin logo, el equipo usa la inicial del nombre en el color elegido.",
     "ロゴがない場合は、選んだ色で名前の頭文字を表示します。"},
    {"Enviar logo", "Upload logo", "Subir logo", "ロゴをアップロード"},
    {"Tirar logo", "Remove logo", "Quitar logo", "ロゴを外す"},
    {"Logo da equipe", "Team logo", "Logo del equipo", "チームのロゴ"},
    {"Quem entra na equipe?", "Who joins the team?", "¿Quién entra en el equipo?", "誰がチームに入りますか？"},
    {"Cada pessoa recebe um convite por e-mail e entra com a conta dela. Pode pular e convidar depois.",
     "Each person gets an invitation by e-mail and joins with their own account. You can skip this and invite later.",
     "Cada persona recibe una invitación por correo y entra con su propia cuenta. Puedes saltarlo e invitar después.",
     "各メンバーにメールで招待が届き、自分のアカウントで参加します。スキップしてあとで招待することもできます。"},
    {"Gerar também um link de convite", "Also create an invitation link", "Generar también un enlace de invitación",
     "招待リンクも作成する"},
    {"Vale 3 dias. Fica copiado para você mandar por onde quiser.",
     "Valid for 3 days. It is copied so you can send it however you like.",
     "Vale 3 días. Queda copiado para que lo envíes por donde quieras.",
     "3日間有効です。コピーされるので、好きな方法で送れます。"},
    {"Equipe criada.", "Team created.", "Equipo creado.", "チームを作成しました。"},
    {"convite(s) enviado(s).", "invitation(s) sent.", "invitación(es) enviada(s).", "件の招待を送信しました。"},
    {"Não consegui convidar", "I couldn't invite", "No pude invitar a", "招待できませんでした"},
    {"Link copiado.", "Link copied.", "Enlace copiado.", "リンクをコピーしました。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace textos_criar_equipe_detalhe
} // namespace zerezi::textos
