#include "textos/tabelas.hpp"

namespace zerezi::textos {
namespace {
constexpr Traducao kLinhas[] = {
    {"Usuário", "User", "Usuario", "ユーザー"},
    {"Modelo fixo", "Fixed model", "Modelo fijo", "固定モデル"},
    {"Modelo herdado", "Inherited model", "Modelo heredado", "継承モデル"},
    {"ferramenta(s) permitida(s)", "tool(s) allowed", "herramienta(s) permitida(s)", "個のツールを許可"},
    {"Todas as ferramentas herdadas", "All tools inherited", "Todas las herramientas heredadas",
     "すべてのツールを継承"},
    {"Nenhum perfil personalizado ainda.", "No custom profile yet.", "Todavía no hay perfiles personalizados.",
     "カスタムプロファイルはまだありません。"},
    {"Já existe um perfil com este nome neste escopo.", "A profile with this name already exists in this scope.",
     "Ya existe un perfil con este nombre en este ámbito.", "この範囲には同じ名前のプロファイルがすでにあります。"},
    {"Revise os campos obrigatórios.", "Check the required fields.", "Revisa los campos obligatorios.",
     "必須項目を確認してください。"},
    {"Informe um nome.", "Enter a name.", "Escribe un nombre.", "名前を入力してください。"},
    {"Escolha um projeto para este perfil.", "Choose a project for this profile.", "Elige un proyecto para este perfil.",
     "このプロファイルのプロジェクトを選んでください。"},
    {"Novo perfil de agente", "New agent profile", "Nuevo perfil de agente", "新しいエージェントプロファイル"},
    {"Descrição", "Description", "Descripción", "説明"},
    {"Descrição curta mostrada ao modelo", "Short description shown to the model",
     "Descripción corta que se muestra al modelo", "モデルに表示される短い説明"},
    {"Escopo", "Scope", "Ámbito", "範囲"},
    {"System prompt", "System prompt", "Prompt de sistema", "システムプロンプト"},
    {"Injetar AGENTS.md", "Inject AGENTS.md", "Inyectar AGENTS.md", "AGENTS.md を挿入"},
    {"Perfis pessoais orientam os trabalhadores que você delega. Eles não alteram a Frota administrativa da VeZU.",
     "Personal profiles guide the workers you delegate. They do not change VeZU's administrative Fleet.",
     "Los perfiles personales orientan a los trabajadores que delegas. No alteran la Flota administrativa de VeZU.",
     "個人プロファイルは委任するワーカーを導きます。VeZU の管理フリートは変更しません。"},
};
RegistroDeTabela registro(kLinhas);
} // namespace
} // namespace zerezi::textos
