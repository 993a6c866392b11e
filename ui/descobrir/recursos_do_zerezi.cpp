#include "ui/descobrir/recursos_do_zerezi.hpp"

namespace zerezi {

namespace {

constexpr RecursoDoZerezi kRecursos[] = {
    {"nuvem", "Rodar na nuvem da casa",
     "Compila e testa no servidor da Tamsel, sem depender do seu computador ficar ligado. Cada tarefa roda isolada, "
     "com limite de CPU e tempo.",
     "Tarefas longas → Nuvem da casa → Conectar", "weather-overcast-symbolic"},
    {"comandos", "Comandos salvos",
     "A instrução que você repete todo dia vira /nome. Guardada no projeto, ela vale para o time inteiro.",
     "Ajustes → Comandos salvos", "media-flash-symbolic"},
    {"mencao", "Citar arquivo com @",
     "Digite @ no meio da mensagem e escolha um arquivo ou uma classe do projeto, em vez de escrever o caminho de "
     "cabeça.",
     "No próprio chat, com um projeto aberto", "chat-message-new-symbolic"},
    {"loja", "Loja de plugins",
     "Instala servidores MCP e automações de terceiros. Você vê autor, versão e permissões antes, e nada entra "
     "ligado.",
     "Personalizar → Plugins", "application-x-addon-symbolic"},
    {"git", "O agente fecha no Git",
     "Além de escrever o código, ele cria a branch, registra o commit, envia e abre o pull request. Nunca na branch "
     "principal.",
     "Peça no chat, com um projeto aberto", "media-playlist-shuffle-symbolic"},
    {"missoes", "Missões longas",
     "Trabalho que leva horas continua de onde parou, com checkpoint e histórico do que foi feito.", "Tarefas longas",
     "mark-location-symbolic"},
    {"equipes", "Equipe de agentes",
     "Divide um trabalho grande entre agentes com escopo e orçamento próprios, e acompanha cada um.",
     "Perfis de agentes", "system-users-symbolic"},
    {"revisao", "Revisão que propõe correção",
     "No pull request, o Zerezi aponta o defeito e propõe o conserto — testado numa cópia antes de virar sugestão.",
     "GitHub Actions, no seu repositório", "document-edit-symbolic"},
};

} // namespace

std::span<const RecursoDoZerezi> recursosDoZerezi() { return kRecursos; }

} // namespace zerezi
