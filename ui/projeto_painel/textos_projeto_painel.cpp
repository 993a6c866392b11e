#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Pesquisar projetos", "Search projects", "Buscar proyectos", "プロジェクトを検索"},
    {"Novo projeto", "New project", "Nuevo proyecto", "新しいプロジェクト"},
    {"Trabalhar sem projeto", "Work without a project", "Trabajar sin proyecto", "プロジェクトなしで作業"},
    {"Nuvem", "Cloud", "Nube", "クラウド"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
