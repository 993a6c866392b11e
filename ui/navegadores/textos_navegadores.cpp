#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Usar o Zerezi no navegador", "Use Zerezi in the browser", "Usar Zerezi en el navegador",
     "ブラウザーで Zerezi を使う"},
    {"Escolha quais sites o Zerezi pode acessar. A extensão se conecta ao app neste computador.",
     "Choose which sites Zerezi may access. The extension connects to the app on this computer.",
     "Elige a qué sitios puede acceder Zerezi. La extensión se conecta a la app en este equipo.",
     "Zerezi がアクセスできるサイトを選びます。拡張機能はこのコンピューターのアプリに接続します。"},
    {"Pareamento", "Pairing", "Emparejamiento", "ペアリング"},
    {"Abra o ícone do Zerezi no navegador e toque em Conectar a este computador. Confirme aqui. O código de cinco "
     "minutos continua disponível como alternativa.",
     "Open the Zerezi icon in the browser and tap Connect to this computer. Confirm here. The five-minute code is "
     "still available as an alternative.",
     "Abre el icono de Zerezi en el navegador y toca Conectar a este equipo. Confirma aquí. El código de cinco "
     "minutos sigue disponible como alternativa.",
     "ブラウザーで Zerezi のアイコンを開き、「このコンピューターに接続」をタップして、ここで確認してください。"
     "5 分間有効なコードも代わりに使えます。"},
    {"Confirme somente se você acabou de pedir esta conexão no navegador.",
     "Confirm only if you just asked for this connection in the browser.",
     "Confirma solo si acabas de pedir esta conexión en el navegador.",
     "ブラウザーでこの接続を求めたばかりの場合にだけ確認してください。"},
    {"Confirmar conexão", "Confirm connection", "Confirmar conexión", "接続を確認"},
    {"Gerar código", "Generate code", "Generar código", "コードを生成"},
    {"O código foi cancelado depois de tentativas erradas. Gere um novo código.",
     "The code was cancelled after wrong attempts. Generate a new code.",
     "El código se canceló tras intentos incorrectos. Genera un código nuevo.",
     "誤った入力が続いたため、コードを取り消しました。新しいコードを生成してください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
