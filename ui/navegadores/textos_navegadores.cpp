#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Site a bloquear", "Site to block", "Sitio a bloquear", "ブロックするサイト"},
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
    {"Instalar a extensão", "Install the extension", "Instalar la extensión", "拡張機能をインストール"},
    {"Chrome e Edge usam o mesmo pacote.", "Chrome and Edge use the same package.",
     "Chrome y Edge usan el mismo paquete.", "Chrome と Edge は同じパッケージを使います。"},
    {"Instalar no Chrome", "Install in Chrome", "Instalar en Chrome", "Chrome にインストール"},
    {"Instalar no Edge", "Install in Edge", "Instalar en Edge", "Edge にインストール"},
    {"Se a loja ainda não estiver disponível, o assistente abre a página de extensões e copia o caminho da pasta.",
     "If the store is not available yet, the assistant opens the extensions page and copies the folder path.",
     "Si la tienda aún no está disponible, el asistente abre la página de extensiones y copia la ruta de la carpeta.",
     "ストアがまだ使えない場合は、アシスタントが拡張機能のページを開き、フォルダーのパスをコピーします。"},
    {"Ligue o Modo do desenvolvedor.", "Turn on Developer mode.", "Activa el Modo de desarrollador.",
     "デベロッパー モードをオンにします。"},
    {"Clique em Carregar sem compactação.", "Click Load unpacked.", "Haz clic en Cargar descomprimida.",
     "「パッケージ化されていない拡張機能を読み込む」をクリックします。"},
    {"Cole o caminho copiado e confirme a pasta.", "Paste the copied path and confirm the folder.",
     "Pega la ruta copiada y confirma la carpeta.", "コピーしたパスを貼り付けて、フォルダーを確定します。"},
    {"O navegador exige esses três passos para a instalação assistida.",
     "The browser requires these three steps for the assisted installation.",
     "El navegador exige estos tres pasos para la instalación asistida.",
     "アシスト付きのインストールには、ブラウザーがこの 3 つの手順を求めます。"},
    {"Guia: Usar o Zerezi no navegador", "Guide: Use Zerezi in the browser", "Guía: Usar Zerezi en el navegador",
     "ガイド: ブラウザーで Zerezi を使う"},
    {"Pasta copiada", "Folder copied", "Carpeta copiada", "フォルダーをコピーしました"},
    {"Preparei a pasta, mas não achei o %s instalado neste computador. Abra a página de extensões do navegador e "
     "cole o caminho copiado.",
     "I prepared the folder, but could not find %s installed on this computer. Open the browser's extensions page "
     "and paste the copied path.",
     "Preparé la carpeta, pero no encontré %s instalado en este equipo. Abre la página de extensiones del navegador "
     "y pega la ruta copiada.",
     "フォルダーは準備しましたが、このコンピューターに %s が見つかりませんでした。ブラウザーの拡張機能ページを開き、"
     "コピーしたパスを貼り付けてください。"},
    {"Não consegui abrir o %s.", "Could not open %s.", "No pude abrir %s.", "%s を開けませんでした。"},
    {"Não consegui gravar ", "Could not write ", "No pude escribir ", "書き込めませんでした: "},
    {"Não consegui criar a pasta ", "Could not create the folder ", "No pude crear la carpeta ",
     "フォルダーを作成できませんでした: "},
    {"Não achei a pasta de dados do aplicativo.", "Could not find the application's data folder.",
     "No encontré la carpeta de datos de la aplicación.", "アプリのデータ フォルダーが見つかりませんでした。"},
    {"Permissões de site", "Site permissions", "Permisos de sitio", "サイトの権限"},
    {"Padrão para todos os sites", "Default for all sites", "Predeterminado para todos los sitios",
     "すべてのサイトの既定"},
    {"Perguntar em cada site", "Ask on each site", "Preguntar en cada sitio", "サイトごとに確認する"},
    {"Permitir em todos os sites, exceto bloqueados", "Allow on all sites, except blocked ones",
     "Permitir en todos los sitios, excepto los bloqueados", "ブロックしたサイト以外のすべてで許可"},
    {"Para liberar todos de uma vez, abra o ícone do Zerezi no navegador, toque em Permitir em todos os sites "
     "(exceto bloqueados) e aceite o aviso do navegador.",
     "To allow them all at once, open the Zerezi icon in the browser, tap Allow on all sites (except blocked) and "
     "accept the browser's prompt.",
     "Para permitirlos todos de una vez, abre el icono de Zerezi en el navegador, toca Permitir en todos los sitios "
     "(excepto bloqueados) y acepta el aviso del navegador.",
     "まとめて許可するには、ブラウザーで Zerezi のアイコンを開き、「すべてのサイトで許可 (ブロック以外)」をタップして、"
     "ブラウザーの確認を受け入れてください。"},
    {"Sites bloqueados (opcional)", "Blocked sites (optional)", "Sitios bloqueados (opcional)",
     "ブロックするサイト (任意)"},
    {"Bloquear site", "Block site", "Bloquear sitio", "サイトをブロック"},
    {"Print de páginas locais", "Prints of local pages", "Capturas de páginas locales", "ローカル ページのスクリーンショット"},
    {"Permitir print sem sandbox", "Allow prints without sandbox", "Permitir capturas sin sandbox",
     "サンドボックスなしのスクリーンショットを許可"},
    {"Só vale quando este computador não deixa o sandbox do navegador subir (por exemplo, com o Zerezi rodando como "
     "root). O print de páginas deste computador sai então sem a proteção do sandbox: deixe desligado se a página "
     "puder trazer conteúdo de terceiros.",
     "Applies only when this computer does not let the browser's sandbox start (for example, with Zerezi running as "
     "root). Prints of pages on this computer are then taken without the sandbox's protection: leave it off if the "
     "page may bring third-party content.",
     "Solo vale cuando este equipo no deja arrancar el sandbox del navegador (por ejemplo, con Zerezi ejecutándose "
     "como root). Las capturas de páginas de este equipo salen entonces sin la protección del sandbox: déjalo "
     "apagado si la página puede traer contenido de terceros.",
     "このコンピューターでブラウザーのサンドボックスが起動しない場合 (たとえば Zerezi を root で実行している場合) "
     "にだけ使われます。このコンピューターのページはサンドボックスの保護なしで撮影されます。ページに第三者のコンテンツが"
     "含まれる可能性があるならオフのままにしてください。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
