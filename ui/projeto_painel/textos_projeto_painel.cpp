#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Pesquisar projetos", "Search projects", "Buscar proyectos", "プロジェクトを検索"},
    {"Novo projeto", "New project", "Nuevo proyecto", "新しいプロジェクト"},
    {"Trabalhar sem projeto", "Work without a project", "Trabajar sin proyecto", "プロジェクトなしで作業"},
    {"Nuvem", "Cloud", "Nube", "クラウド"},
    {"Nova conexão SSH", "New SSH connection", "Nueva conexión SSH", "新しいSSH接続"},
    {"Abrir projeto em", "Open project on", "Abrir proyecto en", "プロジェクトを開く場所:"},
    {"Caminho da pasta", "Folder path", "Ruta de la carpeta", "フォルダーのパス"},
    {"Procurar no servidor", "Browse the server", "Buscar en el servidor", "サーバー上で探す"},
    {"Pasta em", "Folder on", "Carpeta en", "フォルダー:"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
