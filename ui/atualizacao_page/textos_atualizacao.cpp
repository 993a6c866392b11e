#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    // The banner
    {"Versão nova disponível", "New version available", "Nueva versión disponible", "新しいバージョンがあります"},
    {"Verificando o arquivo baixado", "Checking the downloaded file", "Verificando el archivo descargado",
     "ダウンロードしたファイルを確認中"},
    {"Aplicando a atualização e reiniciando...", "Applying the update and restarting...",
     "Aplicando la actualización y reiniciando...", "アップデートを適用して再起動しています..."},
    {"Instalador do sistema aberto", "System installer opened", "Instalador del sistema abierto",
     "システムのインストーラーを開きました"},
    {"Atualização aguardando a tarefa terminar", "Update waiting for the task to finish",
     "Actualización esperando a que termine la tarea", "タスクの終了を待っているアップデート"},
    {"ver o que mudou", "see what changed", "ver qué cambió", "変更点を見る"},
    {"Reiniciar para atualizar", "Restart to update", "Reiniciar para actualizar", "再起動してアップデート"},
    // The update page
    {"Você está na versão mais recente", "You have the latest version", "Tienes la versión más reciente",
     "最新バージョンです"},
    {"Você tem", "You have", "Tienes", "現在のバージョン"},
    {"A atualização já está pronta. Ela será aplicada automaticamente quando a resposta, as ferramentas e a fila "
     "terminarem.",
     "The update is ready. It will be applied on its own once the reply, the tools and the queue finish.",
     "La actualización ya está lista. Se aplicará sola cuando terminen la respuesta, las herramientas y la cola.",
     "アップデートの準備ができています。応答、ツール、キューが終わると自動的に適用されます。"},
    {"O que muda", "What changes", "Qué cambia", "変更内容"},
    {"Sem notas nesta versão.", "No notes in this version.", "Sin notas en esta versión.",
     "このバージョンにはノートがありません。"},
    {"Ver mais", "See more", "Ver más", "もっと見る"},
    {"Verificando assinatura", "Checking the signature", "Verificando la firma", "署名を確認中"},
    {"Baixando...", "Downloading...", "Descargando...", "ダウンロード中..."},
    {"Abrindo o instalador e preparando a reinicialização...", "Opening the installer and preparing the restart...",
     "Abriendo el instalador y preparando el reinicio...", "インストーラーを開いて再起動を準備しています..."},
    {"Para instalar, rode no terminal (o Zerezi não pede senha de administrador sozinho):",
     "To install, run this in a terminal (Zerezi never asks for the administrator password on its own):",
     "Para instalar, ejecuta en la terminal (Zerezi no pide la contraseña de administrador por su cuenta):",
     "インストールするにはターミナルで実行してください（Zerezi が自分で管理者パスワードを求めることはありません）:"},
    {"Aguardando a tarefa terminar", "Waiting for the task to finish", "Esperando a que termine la tarea",
     "タスクの終了を待っています"},
    {"Instalar agora", "Install now", "Instalar ahora", "今すぐインストール"},
    {"Baixar atualização", "Download update", "Descargar actualización", "アップデートをダウンロード"},
    // The release history
    {"Histórico de lançamentos", "Release history", "Historial de versiones", "リリース履歴"},
    {"Abra uma versão para ver quando ela saiu e tudo o que mudou.",
     "Open a version to see when it came out and everything that changed.",
     "Abre una versión para ver cuándo salió y todo lo que cambió.",
     "バージョンを開くと、公開日とすべての変更点が表示されます。"},
    {"Carregando lançamentos...", "Loading releases...", "Cargando versiones...", "リリースを読み込み中..."},
    {"Não foi possível carregar o histórico de lançamentos.", "Could not load the release history.",
     "No se pudo cargar el historial de versiones.", "リリース履歴を読み込めませんでした。"},
    {"Nenhum lançamento publicado ainda.", "No release published yet.", "Todavía no hay versiones publicadas.",
     "公開されたリリースはまだありません。"},
    {"Instalada", "Installed", "Instalada", "インストール済み"},
    {"O que mudou", "What changed", "Qué cambió", "変更点"},
    {"lançamentos", "releases", "versiones", "件のリリース"},
    {"por página", "per page", "por página", "件/ページ"},
    {"Detalhes da atualização", "Update details", "Detalles de la actualización", "アップデートの詳細"},
    // The settings' update rows
    {"Ver atualizações", "See updates", "Ver actualizaciones", "アップデートを見る"},
    {"Qual versão você tem, o que muda na nova e o botão de instalar.",
     "Which version you have, what the new one changes and the install button.",
     "Qué versión tienes, qué cambia en la nueva y el botón de instalar.",
     "現在のバージョン、新しいバージョンの変更点、インストールボタン。"},
    {"Verificando", "Checking", "Verificando", "確認中"},
    {"Instalando", "Installing", "Instalando", "インストール中"},
    {"Procurar", "Check", "Buscar", "確認"},
    {"conferido", "checked", "verificado", "確認"},
    {"O que mudou em cada versão, com imagens.", "What changed in each version, with pictures.",
     "Qué cambió en cada versión, con imágenes.", "各バージョンの変更点を画像付きで。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
