#include "app/ajustes/destinos_dos_ajustes.hpp"

#include <array>

#include "base/texto.hpp"

namespace zerezi {

namespace {

enum class Presenca { sempre, conectado, janelaPrincipal };

struct Linha {
  const char* id;
  const char* titulo;
  const char* grupo;
  const char* pagina; // nullptr: a section titled `titulo`
  const char* icone;
  std::vector<std::string> palavras;
  Presenca presenca = Presenca::sempre;
};

const std::vector<Linha>& tabela() {
  static const std::vector<Linha> linhas = {
      {"conta", "Conta", "Conta", nullptr, "avatar-default-symbolic", {"idioma", "sincronização", "geral"}},
      {"perfil", "Meu perfil", "Conta", "perfil", "user-info-symbolic", {"nome", "foto", "conta", "aparelhos"}},
      {"uso", "Uso e limites", "Conta", "uso", "power-profile-balanced-symbolic",
       {"uso", "limite", "tokens", "respostas", "custos"}},
      {"importar", "Importar histórico", "Conta", "importar", "document-open-symbolic",
       {"chats", "codex", "claude", "gemini"}},
      {"assinatura", "Conta e assinatura", "Conta", nullptr, "emblem-documents-symbolic",
       {"fatura", "avisos", "pagamento"}},
      {"creditos", "Créditos", "Conta", "creditos", "starred-symbolic", {"saldo", "recarga", "extrato"},
       Presenca::conectado},
      {"faturas", "Faturas", "Conta", "faturas", "x-office-document-symbolic", {"pagamento", "pix", "recibo"},
       Presenca::conectado},
      {"avisos", "Meus avisos", "Conta", "avisos", "mail-unread-symbolic", {"notícias", "mensagens", "presente"},
       Presenca::conectado},
      {"biblioteca", "Biblioteca", "Conta", "biblioteca", "folder-pictures-symbolic",
       {"imagens", "arquivos", "documentos", "downloads"}},
      {"provedores", "Provedores", "IA", nullptr, "network-server-symbolic",
       {"modelos", "api", "ollama", "openai", "claude", "gemini"}},
      {"ia-local", "IA local", "IA", "ia-local", "computer-symbolic",
       {"local", "offline", "hugging face", "llama", "gguf", "placa de vídeo"}},
      {"personalidade", "Personalidade", "IA", "personalidade", "face-smile-symbolic",
       {"tom", "resposta", "amigável", "profissional"}},
      {"descobrir", "O que dá para fazer aqui", "IA", "descobrir", "help-about-symbolic",
       {"recursos", "nuvem", "loja", "comandos", "começar", "ajuda"}},
      {"comandos", "Comandos salvos", "IA", "comandos", "utilities-terminal-symbolic",
       {"atalho", "barra", "prompt", "comando", "/"}},
      {"memoria", "Memória", "IA", "memoria", "drive-harddisk-symbolic", {"lembranças", "recordar", "sincronizar"}},
      {"contexto", "Contexto", "IA", "contexto", "view-list-symbolic", {"resumo", "tokens", "janela"}},
      {"conversa", "Conversa", "IA", nullptr, "user-available-symbolic",
       {"raciocínio", "enter", "títulos", "ferramentas"}},
      {"codigo", "Código e recuperação", "Programação", nullptr, "applications-engineering-symbolic",
       {"fallback", "créditos", "code"}},
      {"ssh", "Conexões", "Programação", "ssh", "network-wired-symbolic",
       {"ssh", "servidor", "host", "porta", "chave", "pem", "remoto", "vps"}},
      {"worktrees", "Worktrees", "Programação", "worktrees", "media-playlist-consecutive-symbolic",
       {"git", "isolamento", "tarefas"}},
      {"tarefas-longas", "Tarefas longas", "Programação", "tarefas-longas", "alarm-symbolic",
       {"missões", "checkpoint", "orçamento", "retomada"}},
      {"automacoes", "Automações do Zerezi", "Programação", "automacoes-zerezi", "media-playlist-repeat-symbolic",
       {"hooks", "eventos", "agendamento"}},
      {"agentes", "Perfis de agentes", "Programação", "agentes", "system-users-symbolic",
       {"especialistas", "trabalhadores", "delegar"}},
      {"habilidades", "Habilidades", "Integrações", "habilidades", "applications-science-symbolic",
       {"conexões", "mcp", "google", "github"}},
      {"pesquisa", "Servidores de pesquisa", "Integrações", "pesquisa", "system-search-symbolic",
       {"internet", "searxng", "brave", "tavily"}},
      {"permissoes", "Permissões", "Integrações", "permissoes", "channel-secure-symbolic",
       {"terminal", "ssh", "navegador", "arquivos", "histórico"}},
      {"navegadores", "Navegadores conectados", "Integrações", "navegadores", "web-browser-symbolic",
       {"chrome", "edge", "safari", "extensão"}},
      {"ferramentas-sistema", "Ferramentas do sistema", "Integrações", "ferramentas-sistema",
       "applications-utilities-symbolic", {"git", "node", "python", "runtime", "instalar"}},
      {"diagnostico", "Segurança e diagnóstico", "Integrações", "diagnostico", "security-high-symbolic",
       {"segredos", "métricas", "exportar", "proteção"}},
      {"janela", "Janela", "Aplicativo", nullptr, "window-new-symbolic", {"bandeja", "fechar", "segundo plano"},
       Presenca::janelaPrincipal},
      {"novidades", "Novidades", "Aplicativo", "novidades", "software-update-available-symbolic",
       {"o que há de novo", "versão", "mudanças", "histórico"}},
      {"atualizacao", "Atualização", "Aplicativo", nullptr, "emblem-ok-symbolic", {"versão", "baixar", "instalar"}},
      {"notificacoes", "Notificações", "Aplicativo", nullptr, "preferences-system-notifications-symbolic",
       {"som", "vibração", "avisos"}},
      {"dazudirs", "Dazudirs", "Aplicativo", nullptr, "face-monkey-symbolic", {"mascote", "rotina", "objetivos"}},
      {"aparencia", "Aparência", "Aplicativo", nullptr, "preferences-desktop-appearance-symbolic",
       {"tema", "claro", "escuro", "fonte", "links", "largura"}},
      {"sobre", "Sobre", "Aplicativo", nullptr, "help-about-symbolic",
       {"versão", "privacidade", "termos", "tecnologia"}},
  };
  return linhas;
}

bool contem(const std::string& texto, const std::string& q) { return texto.find(q) != std::string::npos; }

} // namespace

std::vector<DestinoAjustes> destinosDosAjustes(const CondicoesDosAjustes& c) {
  std::vector<DestinoAjustes> fora;
  for (const auto& l : tabela()) {
    if (l.presenca == Presenca::conectado && !c.conectado) continue;
    if (l.presenca == Presenca::janelaPrincipal && !c.janelaPrincipal) continue;
    if (l.pagina && (!c.paginaExiste || !c.paginaExiste(l.pagina))) continue;
    if (!l.pagina && c.secaoExiste && !c.secaoExiste(l.titulo)) continue;
    DestinoAjustes d;
    if (!l.pagina) d.secao = l.titulo;
    d.pagina = l.pagina ? l.pagina : "";
    d.id = l.id;
    d.titulo = l.titulo;
    d.grupo = l.grupo;
    d.icone = l.icone;
    d.palavras = l.palavras;
    fora.push_back(std::move(d));
  }
  return fora;
}

std::string normalizarBusca(std::string_view texto) {
  // Pairs of the accented letter (two UTF-8 bytes each) and its plain form.
  static constexpr std::string_view kAcentos = "áàâãäéèêëíìîïóòôõöúùûüçñ";
  static constexpr std::string_view kSimples = "aaaaaeeeeiiiiooooouuuucn";
  std::string s = base::aparar(base::minusculas(texto));
  std::string fora;
  fora.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    bool trocou = false;
    if (i + 1 < s.size()) {
      for (std::size_t k = 0; k < kSimples.size(); ++k) {
        if (s.compare(i, 2, kAcentos.substr(k * 2, 2)) == 0) {
          fora += kSimples[k];
          i += 2;
          trocou = true;
          break;
        }
      }
    }
    if (!trocou) fora += s[i++];
  }
  return fora;
}

std::vector<DestinoAjustes> destinosVisiveis(const std::vector<DestinoAjustes>& destinos, std::string_view busca,
                                             std::string_view grupo, const Traducao& traduzir) {
  const std::string q = normalizarBusca(busca);
  std::vector<DestinoAjustes> fora;
  for (const auto& d : destinos) {
    if (grupo != kTodosOsGrupos && d.grupo != grupo) continue;
    if (!q.empty()) {
      std::string junto = normalizarBusca(traduzir(d.titulo)) + " " + normalizarBusca(traduzir(d.grupo));
      for (const auto& p : d.palavras) junto += " " + normalizarBusca(p);
      if (!contem(junto, q)) continue;
    }
    fora.push_back(d);
  }
  return fora;
}

std::vector<std::string> atalhosOferecidos(const std::vector<std::string>& atalhos, std::string_view busca,
                                           std::string_view grupo, bool estreito, const Traducao& traduzir) {
  if (estreito && grupo != kTodosOsGrupos && grupo != kGrupoAdministracao) return {};
  const std::string q = normalizarBusca(busca);
  if (q.empty()) return atalhos;
  std::vector<std::string> fora;
  for (const auto& a : atalhos)
    if (contem(normalizarBusca(traduzir(a) + " " + traduzir(kGrupoAdministracao)), q)) fora.push_back(a);
  return fora;
}

std::optional<std::string> secaoDoDestino(const std::vector<DestinoAjustes>& destinos, const std::string& id) {
  for (const auto& d : destinos)
    if (d.id == id) return d.secao;
  return std::nullopt;
}

} // namespace zerezi
