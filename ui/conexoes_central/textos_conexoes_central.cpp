#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {

constexpr Traducao kLinhas[] = {
    {"Seus lugares de trabalho", "Your workplaces", "Tus lugares de trabajo", "あなたの作業場所"},
    {"Buscar nome, host ou caminho", "Search name, host or path", "Buscar nombre, host o ruta",
     "名前、ホスト、パスを検索"},
    {"Filtrar status", "Filter by status", "Filtrar por estado", "状態で絞り込む"},
    {"Filtrar tipo", "Filter by kind", "Filtrar por tipo", "種類で絞り込む"},
    {"Mais recentes primeiro", "Most recent first", "Más recientes primero", "新しい順"},
    {"Ordem alfabética", "Alphabetical order", "Orden alfabético", "名前順"},
    {"lugares", "places", "lugares", "件の場所"},
    {"conectados", "connected", "conectados", "件接続中"},
    {"Voltar à lista", "Back to the list", "Volver a la lista", "一覧に戻る"},
    {"Nenhum lugar corresponde aos filtros.", "No place matches the filters.",
     "Ningún lugar coincide con los filtros.", "条件に合う場所はありません。"},
    {"Seu próximo lugar começa aqui.", "Your next place starts here.", "Tu próximo lugar empieza aquí.",
     "次の場所はここから始まります。"},
    {"Reúna projetos, pastas e servidores e acompanhe cada conexão neste espaço.",
     "Gather projects, folders and servers, and follow every connection here.",
     "Reúne proyectos, carpetas y servidores y sigue cada conexión en este espacio.",
     "プロジェクト、フォルダー、サーバーをまとめ、各接続をここで確認できます。"},
    {"Criar projeto", "Create project", "Crear proyecto", "プロジェクトを作成"},
    {"Conectar a um PC compartilhado", "Connect to a shared PC", "Conectar a un PC compartido", "共有PCに接続"},
    {"Adicionar servidor SSH", "Add SSH server", "Añadir servidor SSH", "SSHサーバーを追加"},
    {"Conversas / tarefas longas", "Conversations / long tasks", "Conversaciones / tareas largas",
     "会話 / 長いタスク"},
    {"Conectando…", "Connecting…", "Conectando…", "接続中…"},
    {"Erro", "Error", "Error", "エラー"},
    {"Servidor SSH", "SSH server", "Servidor SSH", "SSHサーバー"},
    {"Compartilhada", "Shared", "Compartida", "共有"},
    {"Projetos", "Projects", "Proyectos", "プロジェクト"},
    {"Pastas", "Folders", "Carpetas", "フォルダー"},
    {"SSH", "SSH", "SSH", "SSH"},
    {"Compartilhadas", "Shared", "Compartidas", "共有"},
    {"Todas", "All", "Todas", "すべて"},
    {"Editar conexão", "Edit connection", "Editar conexión", "接続を編集"},
    {"Duplicar conexão", "Duplicate connection", "Duplicar conexión", "接続を複製"},
};
RegistroDeTabela registro(kLinhas);

} // namespace
} // namespace zerezi::textos
