#include "app/chat/cartoes/conteudo_da_tarefa.hpp"

#include <set>

#include <nlohmann/json.hpp>

#include "app/chat/cartoes/cartoes_da_resposta.hpp"
#include "app/chat/contexto_do_chat.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoint_do_turno.hpp"
#include "data/registros/acao_da_ia.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "textos/idioma.hpp"

namespace zerezi::cartoes {
namespace {

using Json = nlohmann::ordered_json;

std::string juntar(const std::vector<std::string>& partes, const char* entre) {
  std::string r;
  for (const auto& p : partes) r += (r.empty() ? "" : entre) + p;
  return r;
}

std::string texto(const Json& j, const char* chave) { return base::campo::formaDeTexto(j, chave); }
std::vector<std::string> lista(const Json& j, const char* chave) { return base::campo::textos(j, chave); }

const Json* objeto(const Json& j, const char* chave) {
  const Json* v = base::campo::membro(j, chave);
  return v && v->is_object() ? v : nullptr;
}

std::optional<CheckpointDoTurno> checkpointDe(const Json& j) {
  const Json* c = objeto(j, "checkpoint");
  return c ? CheckpointDoTurno::fromJson(*c) : std::nullopt;
}

bool etapaRodando(const std::string& etapa) { return etapaEmCurso(etapa); }

bool retomadaOferecida(const Json& j, const std::string& efetiva) {
  return base::campo::booleano(j, "retomada_disponivel", false) && efetiva != "concluida";
}

} // namespace

SecaoDaTarefa SecaoDaTarefa::simples(std::string titulo, const std::vector<std::string>& textos, std::string icone,
                                     CorDoCartao cor, std::string identidade, bool recolhida) {
  SecaoDaTarefa s;
  s.titulo = std::move(titulo);
  for (const auto& t : textos) {
    s.linhas.push_back({t, TomDaLinha::neutro});
    s.icones.push_back(icone);
    s.cores.push_back(cor);
  }
  s.identidade = std::move(identidade);
  s.recolhida = recolhida;
  return s;
}

bool paradaNoMeio(const EntradaDoConteudo& e) {
  return !e.transmitindo && e.tarefa && etapaRodando(etapaEfetiva(*e.tarefa));
}

std::string tituloVisivel(const EntradaDoConteudo& e) {
  if (!paradaNoMeio(e)) return rotuloDaEtapa(e.etapaVisual, false, verificacaoDe(e.tarefa));
  const Json j = e.tarefa->toJson();
  return retomadaOferecida(j, etapaEfetiva(*e.tarefa)) ? t("Execução pronta para retomar")
                                                       : t("Parou antes de terminar");
}

std::string resumoDaTarefa(const EntradaDoConteudo& e) {
  if (!e.tarefa) return {};
  const Json j = e.tarefa->toJson();
  std::vector<std::string> partes;
  if (const Json* c = objeto(j, "comprovante")) {
    partes.push_back(t(base::campo::booleano(*c, "persistencia_confirmada", false) ? "Persistência confirmada"
                                                                                    : "Persistência não confirmada"));
    if (const auto n = lista(*c, "arquivos_persistidos").size())
      partes.push_back(contagem(n, "arquivo persistido", "arquivos persistidos"));
    if (const auto n = lista(*c, "verificacoes").size())
      partes.push_back(contagem(n, "verificação aprovada", "verificações aprovadas"));
    if (base::campo::texto(*c, "estado") == "transferida") partes.push_back(t("Handoff recuperável"));
    return juntar(partes, " · ");
  }
  std::size_t confirmadas = 0, falhas = 0;
  std::set<std::string> alterados;
  if (e.acoes) {
    for (const auto& a : *e.acoes) {
      (a.ok() ? confirmadas : falhas) += 1;
      if (a.ok() && e.ehEdicao && e.ehEdicao(a))
        if (std::string d = base::aparar(a.detalhe()); !d.empty()) alterados.insert(std::move(d));
    }
  }
  if (confirmadas) partes.push_back(contagem(confirmadas, "ação confirmada", "ações confirmadas"));
  if (!alterados.empty()) partes.push_back(contagem(alterados.size(), "arquivo alterado", "arquivos alterados"));
  if (falhas) partes.push_back(contagem(falhas, "falha", "falhas"));
  if (partes.empty()) return texto(j, "pedido");
  return juntar(partes, " · ");
}

VisualDoCabecalho visualDoCabecalho(const EntradaDoConteudo& e) {
  VisualDoCabecalho v;
  const std::string& etapa = e.etapaVisual;
  if (e.conclusaoVista && etapa != "desfeita") {
    v.icone = "task-done";
    v.cor = kVerde;
    v.tom = TomDaLinha::sucesso;
  } else if (e.transmitindo && e.tarefa && etapaRodando(etapaEfetiva(*e.tarefa))) {
    v.ferramenta = "validar_projeto";
    v.emCurso = true;
  } else if (etapa == "falhou") {
    v.falhou = true;
    v.tom = TomDaLinha::falha;
  } else if (etapa == "transferida" || etapa == "desfeita" || etapa == "cancelada") {
    v.icone = etapa == "transferida" ? "redo" : etapa == "desfeita" ? "undo" : "block";
    v.cor = kArdosia;
  } else {
    v.icone = "pause-circle";
    v.cor = kAmbar;
    v.tom = TomDaLinha::atencao;
  }
  return v;
}

std::string rotuloEstadoDiario(const std::string& estado) {
  if (estado == "concluida") return t("Confirmado");
  if (estado == "falhou") return t("Falhou");
  if (estado == "incerta") return t("Estado incerto");
  if (estado == "preservada") return t("Preservado");
  return t("Em execução");
}

TomDaLinha tomDoDiario(const std::string& estado) {
  if (estado == "concluida") return TomDaLinha::sucesso;
  if (estado == "falhou") return TomDaLinha::falha;
  if (estado == "incerta") return TomDaLinha::atencao;
  return TomDaLinha::neutro;
}

std::string rotuloDaMudanca(const std::string& linha) {
  const auto tab = linha.find('\t');
  const std::string status = linha.substr(0, tab);
  const std::string caminho = tab == std::string::npos ? linha : linha.substr(tab + 1);
  const char* rotulo = status == "A" ? "criado" : status == "D" ? "removido" : "editado";
  return std::string(t(rotulo)) + " · " + caminho;
}

std::string rotuloDaPromocao(const std::string& estado) {
  static const std::pair<const char*, const char*> kRotulos[] = {
      {"trabalhando", "Trabalhando na área isolada"}, {"conferindo", "Conferindo o destino"},
      {"aplicando", "Aplicando ao projeto"},          {"aplicada", "Aplicada ao projeto"},
      {"preservada", "Área preservada para revisão"}, {"conflito", "Conflito preservado"},
      {"direta", "Edição direta no projeto"},
  };
  for (const auto& [codigo, rotulo] : kRotulos)
    if (estado == codigo) return t(rotulo);
  return estado;
}

std::vector<ItemDoCorpo> corpoDaTarefa(const EntradaDoConteudo& e) {
  std::vector<ItemDoCorpo> r;
  if (!e.tarefa) return r;
  const Json j = e.tarefa->toJson();
  const std::string efetiva = etapaEfetiva(*e.tarefa);
  auto secao = [&](SecaoDaTarefa s) { r.push_back({ItemDoCorpo::Tipo::secao, std::move(s), {}}); };
  static const std::vector<AcaoDaIa> kSemAcoes;
  const auto& acoes = e.acoes ? *e.acoes : kSemAcoes;

  if (const std::string promocao = texto(j, "estado_da_promocao"); !promocao.empty()) {
    std::vector<std::string> linhas;
    if (const std::string destino = texto(j, "destino_da_tarefa"); !destino.empty())
      linhas.push_back(std::string(t("Destino")) + ": " + destino);
    if (const std::string rotulo = texto(j, "rotulo_area_isolada"); !rotulo.empty())
      linhas.push_back(std::string(t(texto(j, "tipo_area_isolada") == "worktree" ? "Worktree Git" : "Cofre local")) +
                       " · " + rotulo);
    linhas.push_back(rotuloDaPromocao(promocao));
    for (const auto& m : lista(j, "mudancas_na_area")) linhas.push_back(rotuloDaMudanca(m));
    const CorDoCartao cor = promocao == "conflito" ? CorDoCartao::erro()
                            : promocao == "aplicada" ? CorDoCartao::fixa(kVerde)
                                                     : CorDoCartao::mudo();
    secao(SecaoDaTarefa::simples(t("Área de trabalho"), linhas,
                                 base::campo::booleano(j, "edicao_direta", false) ? "edit-note" : "shield", cor));
  }
  if (e.operacoes.abrirAreaIsolada) r.push_back({ItemDoCorpo::Tipo::abrirAreaIsolada, {}, {}});

  if (const Json* c = objeto(j, "comprovante")) {
    SecaoDaTarefa s;
    s.titulo = t("Resumo verificável");
    s.linhas = execucao_visual::itensDoResumoVerificavel(*c);
    secao(std::move(s));
  }
  if (const auto criterios = execucao_visual::estadoDosCriterios(j, efetiva, acoes); !criterios.empty()) {
    SecaoDaTarefa s;
    s.titulo = t("Critérios de conclusão");
    s.nome = "criterios-de-conclusao";
    for (const auto& c : criterios) {
      switch (c.estado) {
      case EstadoDoCriterio::cumprido:
        s.linhas.push_back({c.texto, TomDaLinha::sucesso});
        s.icones.push_back("check-circle");
        s.dicas.push_back(t("cumprido"));
        break;
      case EstadoDoCriterio::naoCumprido:
        s.linhas.push_back({c.texto, TomDaLinha::falha});
        s.icones.push_back("cancel");
        s.dicas.push_back(t("não cumprido"));
        break;
      case EstadoDoCriterio::naoVerificado:
        s.linhas.push_back({c.texto, TomDaLinha::neutro});
        s.icones.push_back("help");
        s.dicas.push_back(t("não verificado"));
        break;
      }
    }
    secao(std::move(s));
  }
  if (const auto evidencias = lista(j, "evidencias"); !evidencias.empty()) {
    SecaoDaTarefa s;
    s.titulo = t("Evidências executadas");
    for (const auto& l : evidencias) s.linhas.push_back(execucao_visual::lerEvidencia(l));
    s.recolhida = true;
    s.identidade = e.identidade + "#evidencias";
    secao(std::move(s));
  }
  if (const auto pendencias = lista(j, "pendencias"); !pendencias.empty())
    secao(SecaoDaTarefa::simples(t("O que ainda falta"), pendencias, "error-outline", CorDoCartao::fixa(kAmbar)));
  if (!e.tarefa->trocasDeMotor.empty()) {
    std::vector<std::string> linhas;
    for (const auto& troca : e.tarefa->trocasDeMotor)
      linhas.push_back(e.souAdmin ? troca.modeloAnterior() + " → " + troca.modeloNovo() + " — " + troca.motivo()
                                  : std::string(t("Alternativa automática ativada")) + " — " + troca.motivo());
    secao(SecaoDaTarefa::simples(t("Trocas automáticas de motor"), linhas, "alternate-route", CorDoCartao::mudo()));
  }
  if (const std::string ponto = texto(j, "ponto_seguro"); !ponto.empty())
    secao(SecaoDaTarefa::simples(t("Ponto seguro de retomada"), {ponto}, "bookmark", CorDoCartao::mudo()));
  if (const Json* diario = base::campo::membro(j, "diario"); diario && diario->is_array() && !diario->empty()) {
    SecaoDaTarefa s;
    s.titulo = t("Diário persistente");
    for (const auto& d : *diario) {
      if (!d.is_object()) continue;
      const std::string estado = base::campo::formaDeTexto(d, "estado", "incerta");
      s.linhas.push_back({rotuloEstadoDiario(estado) + " — " + texto(d, "rotulo"), tomDoDiario(estado)});
    }
    s.recolhida = true;
    s.identidade = e.identidade + "#diario";
    if (!s.linhas.empty()) secao(std::move(s));
  }
  const auto checkpoint = checkpointDe(j);
  if (checkpoint && !checkpoint->arquivos.empty()) {
    std::vector<std::string> linhas;
    for (const auto& a : checkpoint->arquivos) {
      if (a.restaurado) linhas.push_back(a.caminho + " — " + t("restaurado"));
      else if (!a.erro.empty()) linhas.push_back(a.caminho + " — " + a.erro);
      else linhas.push_back(a.caminho);
    }
    secao(SecaoDaTarefa::simples(t("Checkpoint local"), linhas, "restore-page", CorDoCartao::mudo(),
                                 e.identidade + "#checkpoint", true));
  }
  if (e.operacoes.desfazer && checkpoint && checkpoint->podeDesfazer())
    r.push_back({ItemDoCorpo::Tipo::desfazer, {}, {}});
  if (retomadaOferecida(j, efetiva))
    r.push_back({ItemDoCorpo::Tipo::retomada, {}, {e.operacoes.continuar, e.operacoes.cancelarRetomada}});
  return r;
}

std::string textoDeDesfazer(const ExecucaoDaTarefa& tarefa) {
  std::size_t n = 0;
  if (const auto c = checkpointDe(tarefa.toJson()))
    for (const auto& a : c->arquivos) n += a.foiAlterado() ? 1 : 0;
  return std::to_string(n) + " " + t("arquivo(s) voltarão ao estado anterior. ") +
         t("Se algum deles mudou depois, o Zerezi não vai sobrescrever.");
}

std::vector<EntradaDoDiario> entradasDoDiario(const ExecucaoDaTarefa& tarefa) {
  std::vector<EntradaDoDiario> r;
  const Json j = tarefa.toJson();
  const Json* diario = base::campo::membro(j, "diario");
  if (!diario || !diario->is_array()) return r;
  for (const auto& d : *diario) {
    if (!d.is_object()) continue;
    const std::string estado = base::campo::formaDeTexto(d, "estado", "incerta");
    std::vector<std::string> linhas{rotuloEstadoDiario(estado)};
    if (std::string s = texto(d, "detalhe"); !s.empty()) linhas.push_back(std::move(s));
    if (std::string s = texto(d, "saida"); !s.empty()) linhas.push_back(std::move(s));
    const char* icone = estado == "concluida" ? "check-circle"
                        : estado == "incerta" ? "help"
                        : estado == "falhou"  ? "error-outline"
                                              : "pending";
    r.push_back({icone, texto(d, "rotulo"), juntar(linhas, "\n")});
  }
  return r;
}

} // namespace zerezi::cartoes
