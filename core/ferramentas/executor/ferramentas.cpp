#include "core/ferramentas/executor/ferramentas.hpp"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "base/vigia_de_travamento.hpp"
#include "core/ferramentas/executor/midias_do_resultado.hpp"
#include "core/ferramentas/executor/rotulos_de_ferramenta.hpp"
#include "core/permissoes/edicao_encerrada.hpp"
#include "core/permissoes/exigencia_de_permissao.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

std::string executorJsonDosArgumentos(const nlohmann::ordered_json& argumentos) {
  return argumentos.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string executorTextoDaFalha(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "falha desconhecida";
  }
}

// A decimal integer from a whole text; none otherwise.
std::optional<long long> executorInteiroDoTexto(const std::string& texto) {
  const std::string t = base::aparar(texto);
  if (t.empty()) return std::nullopt;
  long long v = 0;
  const char* inicio = t.data();
  if (*inicio == '+') ++inicio;
  const auto [fim, erro] = std::from_chars(inicio, t.data() + t.size(), v);
  if (erro != std::errc() || fim != t.data() + t.size()) return std::nullopt;
  return v;
}

std::optional<long long> executorInteiro(const nlohmann::ordered_json& valor) {
  if (valor.is_number_integer()) return valor.get<long long>();
  if (valor.is_number_float()) {
    const double d = valor.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<long long>(std::trunc(d));
  }
  if (valor.is_null()) return std::nullopt;
  return executorInteiroDoTexto(valor.is_string() ? valor.get<std::string>() : valor.dump());
}

} // namespace

Ferramentas& Ferramentas::instance() {
  static Ferramentas f;
  return f;
}

std::string Ferramentas::_pedidoLegivel(const Ferramenta& ferramenta, const nlohmann::ordered_json& argumentos) {
  if (ferramenta.nome == "rodar_comando") return ferramentas::textoDoArgumento(argumentos, "comando");
  if (ferramenta.nome == "buscar_arquivos")
    return "buscar \"" + ferramentas::textoDoArgumento(argumentos, "texto") + "\"";
  return base::aparar(ferramenta.nome + " " + ferramentas::textoDoArgumento(argumentos, "caminho"));
}

int Ferramentas::_fazer_limitado(const nlohmann::ordered_json& valor, int minimo, int maximo, int padrao) {
  const long long v = executorInteiro(valor).value_or(padrao);
  if (v < minimo) return minimo;
  if (v > maximo) return maximo;
  return static_cast<int>(v);
}

int Ferramentas::_inteiroPositivo(const nlohmann::ordered_json& valor, const std::string& nome) {
  const auto v = executorInteiro(valor);
  if (!v || *v <= 0 || *v > std::numeric_limits<int>::max())
    throw std::invalid_argument(nome + " precisa ser um inteiro maior que zero.");
  return static_cast<int>(*v);
}

base::Tarefa<RespostaFerramenta> Ferramentas::atender(PedidoFerramenta pedido, ChamadaDeFerramenta chamada) {
  if (pedido.nome.starts_with("mcp__")) {
    VigiaDeTravamento::instance().marcar("ferramenta:mcp");
  } else if (ferramentaPor(pedido.nome)) {
    VigiaDeTravamento::instance().marcar("ferramenta:" + pedido.nome);
  } else {
    VigiaDeTravamento::instance().marcar("ferramenta:outra");
  }
  if (pedido.argumentosIlegiveis) {
    RespostaFerramenta r;
    r.id = pedido.id;
    r.nome = pedido.nome;
    r.ok = false;
    r.texto = "Os argumentos de " + pedido.nome + " não são um JSON válido e nada foi executado. Chegou isto: " +
              pedido.textoBruto;
    r.rotulo = "Argumentos ilegíveis";
    r.detalhe = pedido.textoBruto;
    co_return r;
  }
  const std::string id = pedido.id;
  Acao acao = co_await executar(pedido.nome, std::move(pedido.argumentos), std::move(chamada), id);
  RespostaFerramenta r = acao.paraOModelo(id);
  auto preparar = prepararMidiasDaFerramenta(r);
  r.midias = co_await std::move(preparar);
  co_return r;
}

base::Tarefa<Acao> Ferramentas::executar(std::string nome, ValorJson argumentos, ChamadaDeFerramenta chamada,
                                         std::string id) {
  const nlohmann::ordered_json args = argumentos.json();
  const bool plano = vizinhos.modoPlano && vizinhos.modoPlano();
  if (plano && vizinhos.planoPermite && !vizinhos.planoPermite(nome)) {
    co_return Acao::falha(nome, "Modo Plano", "Modo Plano: esta ferramenta não é de leitura. Nada foi executado.");
  }
  if (plano && vizinhos.leiturasDoPlano) {
    std::exception_ptr falha;
    Acao a;
    try {
      std::string texto = co_await vizinhos.leiturasDoPlano(nome, args, chamada.conversaId, chamada.projeto);
      a.nome = nome;
      a.ok = true;
      a.rotulo = t("Lendo");
      a.texto = std::move(texto);
    } catch (...) {
      falha = std::current_exception();
    }
    // Whatever stopped a plan read, the model learns only that it was blocked.
    if (falha) co_return Acao::falha(nome, t("Plano"), t("Referência bloqueada."));
    co_return a;
  }
  if (vizinhos.mcpMinha && vizinhos.mcpMinha(nome)) {
    co_return co_await _mcp(nome, args, chamada.conversaId, chamada.conferir);
  }
  const Vizinhos::FerramentasDoModulo* modulo = nullptr;
  if (nome.starts_with("mensagens_") && vizinhos.mensagens) modulo = &vizinhos.mensagens;
  if (nome.starts_with("obsidian_") && vizinhos.obsidian) modulo = &vizinhos.obsidian;
  if (modulo) {
    ResultadoDeModulo r = co_await (*modulo)(nome, args);
    Acao a;
    a.nome = nome;
    a.ok = r.ok;
    a.rotulo = std::move(r.rotulo);
    a.texto = std::move(r.saida);
    a.detalhe = executorJsonDosArgumentos(args);
    co_return a;
  }

  const Ferramenta* ferramenta = ferramentaPor(nome);
  PedidoFerramenta pedido{id, nome, std::move(argumentos), false, {}};
  if (!ferramenta) {
    // A body registered under a name of its own runs as it is.
    if (const auto* propria = CatalogoDeFerramentas::instance().porNome(nome); propria && propria->atender) {
      AtenderFerramenta corpo = propria->atender;
      RespostaFerramenta r = co_await corpo(std::move(pedido), std::move(chamada));
      if (r.nome.empty()) r.nome = nome;
      co_return Acao::deResposta(r);
    }
    co_return Acao::falha(nome, "Ferramenta desconhecida", "Não existe ferramenta chamada \"" + nome + "\".", nome);
  }

  const std::string legivel = _pedidoLegivel(*ferramenta, args);
  std::exception_ptr falha;
  Acao a;
  try {
    a = co_await _fazer(*ferramenta, std::move(pedido), chamada);
  } catch (const CheckpointRuntimeIncompleto&) {
    throw;
  } catch (const EdicaoEncerrada&) {
    // A stopped turn is not a tool failure the model should work around.
    throw;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (!falha) co_return a;

  const std::string curto = ferramentas::_rotuloCurto(*ferramenta, args);
  try {
    std::rethrow_exception(falha);
  } catch (const SemPermissao&) {
    co_return Acao::falha(nome, "Recusado: " + curto,
                          "Sem permissão para " + nome + ". " + nomeDe(ferramenta->capacidade) + ": recusado.", legivel);
  } catch (...) {
  }
  std::string texto = "Erro em " + nome + ": " + executorTextoDaFalha(falha);
  if (ferramenta->capacidade == Capacidade::arquivos && args.is_object()) {
    auto it = args.find("caminho");
    if (it != args.end() && it->is_string() && vizinhos.resolverParaIA) {
      std::optional<std::string> resolvido;
      try {
        resolvido = vizinhos.resolverParaIA(it->get<std::string>(), chamada.projeto);
      } catch (...) {
        resolvido.reset();
      }
      if (resolvido) {
        texto += "\nCaminho pedido: \"" + it->get<std::string>() + "\"; caminho resolvido: \"" + *resolvido + "\".";
      }
    }
  }
  co_return Acao::falha(nome, "Falhou: " + curto, std::move(texto), legivel);
}

base::Tarefa<Acao> Ferramentas::_mcp(std::string nome, nlohmann::ordered_json argumentos, std::string conversaId,
                                     std::function<void()> conferir) {
  const std::string curto = vizinhos.mcpNomeCurto ? vizinhos.mcpNomeCurto(nome) : nome;
  const std::string detalhe = executorJsonDosArgumentos(argumentos);
  std::exception_ptr falha;
  ResultadoMcp r;
  try {
    if (conferir) conferir();
    if (!vizinhos.mcpExecutar) throw std::runtime_error("servidor MCP indisponível");
    r = co_await vizinhos.mcpExecutar(nome, argumentos, conversaId);
  } catch (const EdicaoEncerrada&) {
    throw;
  } catch (const base::TarefaCancelada&) {
    // A stopped turn is not a server failure the model should work around.
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    try {
      std::rethrow_exception(falha);
    } catch (const SemPermissao&) {
      co_return Acao::falha(nome, "Recusado: " + curto, "Sem permissão para a ferramenta MCP " + curto + ": recusado.",
                            detalhe);
    } catch (...) {
    }
    co_return Acao::falha(nome, "Falhou: " + curto, "Erro em " + curto + ": " + executorTextoDaFalha(falha), detalhe);
  }
  Acao a;
  a.nome = nome;
  a.ok = true;
  a.rotulo = "Usou " + curto;
  a.detalhe = detalhe;
  std::vector<std::string> linhas;
  if (!base::aparar(r.texto).empty()) linhas.push_back(r.texto);
  for (auto& imagem : r.imagens) {
    const std::string mime = imagem.mime;
    bool lida = false;
    if (vizinhos.imagemParaOModelo) {
      try {
        a.imagens.push_back(co_await vizinhos.imagemParaOModelo(std::move(imagem)));
        lida = true;
      } catch (...) {
        lida = false;
      }
    }
    if (!lida) linhas.push_back("[imagem " + mime + " do servidor MCP não pôde ser lida e ficou de fora]");
  }
  for (const auto& l : linhas) {
    if (!a.texto.empty()) a.texto += "\n";
    a.texto += l;
  }
  if (a.texto.empty()) a.texto = "O servidor devolveu " + std::to_string(a.imagens.size()) + " imagem(ns).";
  co_return a;
}

base::Tarefa<Acao> Ferramentas::_fazer(const Ferramenta& ferramenta, PedidoFerramenta pedido,
                                       ChamadaDeFerramenta chamada) {
  if (vizinhos.naCerca && vizinhos.naCerca() && vizinhos.resolverProjetoNaCerca)
    chamada.projeto = vizinhos.resolverProjetoNaCerca(chamada.projeto);
  if (ferramenta.capacidade == Capacidade::agentes) {
    const std::string legivel = _pedidoLegivel(ferramenta, pedido.argumentos.json());
    if (vizinhos.autorizar) {
      co_await vizinhos.autorizar(Capacidade::agentes, legivel);
    } else {
      co_await exigirPermissao(Capacidade::agentes, legivel);
    }
  } else if (const std::string esperado = base::aparar(chamada.nomeDoProjeto); !esperado.empty() && !chamada.projeto) {
    throw std::runtime_error("O projeto \"" + esperado +
                             "\" desta conversa não está disponível neste aparelho. Nada foi executado.");
  }
  _ligarCheckpoints(chamada, pedido.argumentos.json());
  const auto* corpo = CatalogoDeFerramentas::instance().porNome(ferramenta.nome);
  // A tool this session does not offer still answers a call that reaches it.
  if (!corpo || !corpo->atender)
    throw std::runtime_error("ferramenta sem execução: " + ferramenta.nome);
  // The body is copied: one registered again meanwhile must not pull the
  // running one from under its call.
  AtenderFerramenta atender = corpo->atender;
  RespostaFerramenta r = co_await atender(std::move(pedido), std::move(chamada));
  if (r.nome.empty()) r.nome = ferramenta.nome;
  co_return Acao::deResposta(r);
}

void Ferramentas::_ligarCheckpoints(ChamadaDeFerramenta& chamada, const nlohmann::ordered_json& argumentos) const {
  struct Estado {
    std::optional<CheckpointDoTurno> checkpoint;
  };
  auto estado = std::make_shared<Estado>(Estado{chamada.checkpoint});
  const std::string turno = base::aparar(chamada.mensagemId);
  std::optional<std::string> pedido;
  if (argumentos.is_object()) {
    auto it = argumentos.find("caminho");
    if (it != argumentos.end() && it->is_string()) pedido = it->get<std::string>();
  }
  const Vizinhos v = vizinhos;
  auto aoAtualizar = chamada.aoAtualizarCheckpoint;
  auto projeto = chamada.projeto;
  chamada.guardarAntes = [estado, turno, pedido, v, aoAtualizar, projeto](
                             std::string caminho, bool existia, std::string bytesAntigos) -> base::Tarefa<void> {
    if (turno.empty()) co_return;
    // A write the turn could not undo does not happen.
    if (!v.checkpointAntes) throw std::runtime_error("o checkpoint do turno não está disponível");
    if (v.conferirCaminhoSemLinks) v.conferirCaminhoSemLinks(caminho, projeto);
    const std::string manifesto = pedido && v.caminhoDoManifesto ? v.caminhoDoManifesto(*pedido, caminho) : caminho;
    CheckpointDoTurno novo =
        co_await v.checkpointAntes(estado->checkpoint, std::move(bytesAntigos), manifesto, existia, turno);
    estado->checkpoint = novo;
    if (aoAtualizar) co_await aoAtualizar(std::move(novo));
  };
  chamada.guardarDepois = [estado, v, aoAtualizar](std::string caminho, std::string bytesNovos) -> base::Tarefa<void> {
    if (!estado->checkpoint || !v.checkpointDepois) co_return;
    CheckpointDoTurno novo = co_await v.checkpointDepois(*estado->checkpoint, std::move(caminho), std::move(bytesNovos));
    estado->checkpoint = novo;
    if (aoAtualizar) co_await aoAtualizar(std::move(novo));
  };
}

namespace ferramentas {

base::Tarefa<void> autorizar(Capacidade c, std::string pedido) {
  const auto& gancho = Ferramentas::instance().vizinhos.autorizar;
  if (gancho) {
    auto a = gancho(c, std::move(pedido));
    co_await std::move(a);
  } else {
    auto a = exigirPermissao(c, std::move(pedido));
    co_await std::move(a);
  }
}

} // namespace ferramentas

} // namespace zerezi
