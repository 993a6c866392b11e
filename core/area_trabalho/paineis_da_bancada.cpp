#include "core/area_trabalho/paineis_da_bancada.hpp"

#include <algorithm>

#include "textos/idioma.hpp"

namespace zerezi::area_trabalho {

namespace {

bool ehEdicaoDeArquivo(const std::string& f) {
  return f == "escrever_arquivo" || f == "editar_arquivo" || f == "aplicar_patch" || f == "remover_arquivo";
}
bool ehComando(const std::string& f) {
  return f == "executar_comando" || f == "rodar_comando" || f == "rodar_em_segundo_plano" || f.starts_with("terminal");
}
bool ehNavegador(const std::string& f) { return f.starts_with("navegador"); }

template <typename P>
bool algumaRodando(const EntradaDaAtividade& e, P p) {
  return std::any_of(e.ferramentasRodando.begin(), e.ferramentasRodando.end(), p);
}

const char* iconeDe(Painel p) {
  switch (p) {
  case Painel::projeto: return "folder-saved-search-symbolic";
  case Painel::arquivo: return "text-x-generic-symbolic";
  case Painel::biblioteca: return "folder-pictures-symbolic";
  case Painel::resumo: return "view-list-symbolic";
  case Painel::terminal: return "utilities-terminal-symbolic";
  case Painel::navegador: return "web-browser-symbolic";
  case Painel::tarefas: return "checkbox-checked-symbolic";
  }
  return "";
}

std::string dicaDe(Painel p) {
  auto com = [](const char* texto, const char* atalho) { return std::string(t(texto)) + "  ·  " + atalho; };
  switch (p) {
  case Painel::projeto: return com("Projeto", "Ctrl+Alt+P");
  case Painel::arquivo: return com("Visualizador", "Ctrl+Alt+V");
  case Painel::biblioteca: return t("Biblioteca deste chat");
  case Painel::resumo: return com("Resumo", "Ctrl+Alt+S");
  case Painel::terminal: return com("Terminal embaixo", "Ctrl+J  /  Ctrl+`");
  case Painel::navegador: return com("Navegador", "Ctrl+Alt+N");
  case Painel::tarefas: return com("Tarefas", "Ctrl+Alt+B");
  }
  return {};
}

} // namespace

const char* nomeDoPainel(Painel p) {
  switch (p) {
  case Painel::projeto: return "projeto";
  case Painel::arquivo: return "arquivo";
  case Painel::biblioteca: return "biblioteca";
  case Painel::resumo: return "resumo";
  case Painel::terminal: return "terminal";
  case Painel::navegador: return "navegador";
  case Painel::tarefas: return "tarefas";
  }
  return "";
}

std::optional<Painel> painelDoNome(const std::string& nome) {
  for (Painel p : kTodosOsPaineis)
    if (nome == nomeDoPainel(p)) return p;
  return std::nullopt;
}

bool painelPermitido(Painel painel, ModoDaConversa modo) {
  if (painel == Painel::projeto || painel == Painel::terminal) return modo.codigo && !modo.zu;
  return true;
}

AtividadeDoPainel calcularAtividadeDoPainel(Painel painel, const EntradaDaAtividade& e) {
  AtividadeDoPainel a;
  switch (painel) {
  case Painel::projeto: a.ocupado = algumaRodando(e, ehEdicaoDeArquivo); break;
  case Painel::terminal:
    a.ocupado = e.comandosRodando > 0 || algumaRodando(e, ehComando);
    a.terminalLigado = e.terminalLigado;
    a.terminalConectando = e.terminalConectando;
    a.terminalFalhou = e.falhaDoTerminal.has_value();
    break;
  case Painel::navegador: a.ocupado = e.abaCarregando || algumaRodando(e, ehNavegador); break;
  case Painel::tarefas:
    a.tarefasRodando = e.tarefasRodando;
    a.falhaNaoVista = e.falhasNaoVistas > 0;
    break;
  default: break;
  }
  return a;
}

std::vector<BotaoDaBancada> botoesDaBancada(const EntradaDaBancada& e) {
  std::vector<BotaoDaBancada> r;
  for (Painel p : kTodosOsPaineis) {
    if (!painelPermitido(p, {.zu = e.modoZu, .codigo = e.modoCodigo})) continue;
    BotaoDaBancada b{.painel = p, .chave = std::string("painel-") + nomeDoPainel(p), .icone = iconeDe(p),
                     .dica = dicaDe(p)};
    b.aberto = p == Painel::terminal ? e.docaAberta : e.lateralAberto == p;
    b.atividade = calcularAtividadeDoPainel(p, e.atividade);
    r.push_back(std::move(b));
  }
  return r;
}

AparenciaDoBotao aparenciaDoBotao(const std::string& dica, bool aberto, const AtividadeDoPainel& a) {
  AparenciaDoBotao r;
  r.cor = a.terminalFalhou                    ? CorDoBotao::erro
          : a.ocupado || a.terminalConectando ? CorDoBotao::primaria
          : a.terminalLigado                  ? CorDoBotao::verde
          : aberto                            ? CorDoBotao::aberto
                                              : CorDoBotao::apagada;
  r.anel = a.ocupado || a.terminalConectando;
  r.dica = dica;
  if (a.tarefasRodando >= 1)
    r.dica += " · " + std::to_string(std::min<std::size_t>(a.tarefasRodando, 99)) + " " + t("em andamento");
  if (a.tarefasRodando >= 1) {
    r.marca = MarcaDoBotao::contador;
    r.contador = a.tarefasRodando >= 100 ? "99+" : std::to_string(a.tarefasRodando);
  } else if (a.falhaNaoVista) {
    r.marca = MarcaDoBotao::falhaNaoVista;
  } else if (a.terminalLigado || a.terminalFalhou) {
    r.marca = MarcaDoBotao::pontoDoTerminal;
  }
  return r;
}

} // namespace zerezi::area_trabalho
