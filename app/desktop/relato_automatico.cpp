#include "app/desktop/relato_automatico.hpp"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <ios>
#include <set>
#include <system_error>
#include <typeinfo>
#include <variant>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <glib.h>

#include <nlohmann/json.hpp>

#include "app/chat/mensagem/selecao_segura.hpp"
#include "app/desktop/diagnostico_comprovante.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/regex.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "core/segredos/redator_de_segredos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/pedido_ferramenta.hpp"
#include "data/registros/provider_profile.hpp"
#include "llm/falha_operacional/falha_operacional.hpp"
#include "llm/transportes/registry.hpp"
#include "rede/llm_exception.hpp"
#include "rede/transporte_http.hpp"

namespace zerezi {
namespace {

struct ExecucaoDosRelatos {
  std::set<std::string> jaContou;
  std::size_t aceitos = 0;
  std::map<std::string, int> contados;
};

ExecucaoDosRelatos& execucaoDosRelatos() {
  static ExecucaoDosRelatos e;
  return e;
}

AppState*& estadoDosRelatos() {
  static AppState* e = nullptr;
  return e;
}

// What one report carries, gathered before the send leaves the caller.
struct RelatoAMandar {
  std::string tipo, onde, resumo, pilha;
  std::optional<nlohmann::ordered_json> comprovante;
  std::optional<std::map<std::string, std::int64_t>> selecao;
};

std::string primeirosCaracteresDoResumo(const std::string& texto, std::size_t n) {
  std::size_t i = 0, contados = 0;
  while (i < texto.size() && contados < n) {
    const auto c = static_cast<unsigned char>(texto[i]);
    i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    ++contados;
  }
  return texto.substr(0, std::min(i, texto.size()));
}

base::Tarefa<void> mandarRelato(RelatoAMandar r) {
  try {
    if (RelatoAutomatico::rodandoSobTeste && RelatoAutomatico::rodandoSobTeste()) co_return;
    AppState* estado = estadoDosRelatos();
    if (!estado) co_return;
    const ProviderProfile* perfil = sincronizacaoDaConta(*estado).syncProvider();
    if (!perfil) co_return;
    const std::string endereco = RelatoAutomatico::enderecoDoRelato(perfil->baseUrl);
    const bool compartilha = nucleo(*estado).store.metricasCodingSincronizadas();
    auto leitura = provedoresEMotores(*estado).keyOf(perfil->id());
    const std::string chave = co_await std::move(leitura);
    if (chave.empty() || endereco.empty()) co_return;

    nlohmann::ordered_json corpo;
    corpo["tipo"] = r.tipo;
    corpo["resumo"] = primeirosCaracteresDoResumo(r.resumo, RelatoAutomatico::kTamanhoDoResumo);
    corpo["onde"] = r.onde;
    corpo["versao"] = registry::versaoDoApp() + "+" + std::to_string(registry::buildDoApp());
    corpo["plataforma"] = "linux";
    corpo["pilha"] = r.pilha;
    if (compartilha && r.comprovante) corpo["diagnostico_comprovante"] = *r.comprovante;
    if (compartilha && r.selecao) corpo["diagnostico_selecao"] = *r.selecao;

    transporte::ClienteHttp cliente(std::chrono::seconds(8));
    transporte::PedidoHttp pedido("POST", endereco);
    pedido.cabecalho("Authorization", "Bearer " + chave);
    pedido.corpo(corpo.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), "application/json");
    auto envio = transporte::pedirTexto(cliente, pedido, std::chrono::seconds(12));
    co_await std::move(envio);
  } catch (...) {
    try {
      g_debug("relato automático não subiu: %s", textoDaFalha(std::current_exception()).c_str());
    } catch (...) {
    }
  }
}

bool relatosEmTeste() {
  const char* v = std::getenv("ZEREZI_EM_TESTE");
  return v && std::string_view(v) == "true";
}

// Where an incomplete checkpoint's cause is one of these codes, the code itself is the category.
constexpr std::array kCausasDoCheckpoint{
    "task_native_barrier_unavailable", "task_home_unverified",       "task_missing_protected_admission",
    "task_replaced",                   "task_interrupted",           "task_tree_unverified",
    "task_process_unverified",         "task_remote_tree_unverified", "task_process_alive",
    "task_result_unverified",          "task_binding_mismatch",      "interactive_process_unverified"};

bool erroDeSocket(const std::error_code& c) {
  using E = std::errc;
  for (E e : {E::connection_refused, E::connection_reset, E::connection_aborted, E::network_down,
              E::network_unreachable, E::network_reset, E::host_unreachable, E::not_connected, E::broken_pipe,
              E::address_not_available, E::address_in_use})
    if (c == std::make_error_condition(e)) return true;
  return false;
}

} // namespace

std::function<bool()> RelatoAutomatico::rodandoSobTeste = relatosEmTeste;

void RelatoAutomatico::usar(AppState* estado) noexcept { estadoDosRelatos() = estado; }

void RelatoAutomatico::contar(std::exception_ptr erro, const std::string& pilha, const std::string& origem,
                              const std::string& tipo, const DiagnosticoDeComprovante* comprovante) noexcept {
  if (ficaForaDaContagem(erro)) return;
  try {
    contar(erro ? textoDaFalha(erro) : std::string(), pilha, origem, tipo, comprovante);
  } catch (...) {
  }
}

void RelatoAutomatico::contar(const std::string& erro, const std::string& pilha, const std::string& origem,
                              const std::string& tipo, const DiagnosticoDeComprovante* comprovante) noexcept {
  try {
    // GLib may log a critical from a worker thread: the run's state and the
    // send belong to the main loop.
    if (static_cast<pid_t>(syscall(SYS_gettid)) != getpid()) {
      struct Adiado {
        std::string erro, pilha, origem, tipo;
        std::optional<DiagnosticoDeComprovante> comprovante;
      };
      auto* a = new Adiado{erro, pilha, origem, tipo, comprovante ? std::optional(*comprovante) : std::nullopt};
      // Queued, never run here: invoking could take the free main context on this thread.
      g_idle_add_full(
          G_PRIORITY_DEFAULT,
          [](gpointer d) -> gboolean {
            auto* a = static_cast<Adiado*>(d);
            contar(a->erro, a->pilha, a->origem, a->tipo, a->comprovante ? &*a->comprovante : nullptr);
            return G_SOURCE_REMOVE;
          },
          a, [](gpointer d) { delete static_cast<Adiado*>(d); });
      return;
    }
    if (ehRuidoDeTeste(erro, origem)) return;
    ++execucaoDosRelatos().contados[tipo];
    RelatoAMandar r;
    r.tipo = tipo;
    r.onde = origem;
    r.resumo = apenasNossoEcossistema(erro);
    if (!valeMandar(assinatura(tipo, origem, r.resumo))) return;
    r.pilha = apenasNossaPilha(pilha);
    if (comprovante) r.comprovante = comprovante->paraJson();
    r.selecao = DiagnosticoDeSelecao::paraFalha(erro, pilha);
    struct Conta {
      Conta() { ++emCurso_; }
      ~Conta() { --emCurso_; }
    };
    base::disparar(
        [](RelatoAMandar relato) -> base::Tarefa<void> {
          Conta c;
          auto envio = mandarRelato(std::move(relato));
          co_await std::move(envio);
        }(std::move(r)),
        "relato automático");
  } catch (...) {
  }
}

void RelatoAutomatico::contarFalhaDoChat(std::exception_ptr erro, const std::string& pilha, bool cancelada,
                                         const std::string& modo) noexcept {
  try {
    const std::string texto = erro ? textoDaFalha(erro) : std::string();
    if (cancelada || ehRuidoDeTeste(texto, modo)) return;
    const FalhaOperacional f = classificarFalhaOperacional(erro);
    if (f.tipo == TipoFalhaOperacional::cancelamento || f.tipo == TipoFalhaOperacional::conta) return;
    const std::string onde = modo == "vibe" || modo == "zu" ? modo : "chat";
    const std::string classe = classeDaFalha(erro);
    std::string resumo = "falha_chat: " + f.codigo + "; excecao=" + classe;
    if (classe == "llm") {
      const int status = statusDaFalha(erro).value_or(0);
      if (status >= 100 && status <= 599) resumo += "; http=" + std::to_string(status);
    }
    if (classe == "checkpoint") resumo += "; causa=" + categoriaDaCausaDoCheckpoint(erro);
    contar(resumo, pilha, onde, "chat_falha");
    // A turn whose tool fallbacks ran out is a long task that could not finish.
    if (const auto p = texto.find("fallback_ferramentas_esgotadas"); p != std::string::npos) {
      contar(texto.substr(0, texto.find('.')), pilha, onde, "tarefa_longa");
    }
  } catch (...) {
  }
}

std::string RelatoAutomatico::tipoDoErroSolto(std::exception_ptr erro) noexcept {
  if (!erro) return "crash";
  using T = TipoFalhaOperacional;
  const T tipo = classificarFalhaOperacional(erro).tipo;
  if (tipo == T::rede || tipo == T::ssh || tipo == T::transporte) return "rede";
  const std::optional<int> status = statusDaFalha(erro);
  return status && *status > 499 ? "rede" : "crash";
}

bool RelatoAutomatico::ficaForaDaContagem(std::exception_ptr erro) noexcept {
  if (!erro) return false;
  const TipoFalhaOperacional tipo = classificarFalhaOperacional(erro).tipo;
  return tipo == TipoFalhaOperacional::cancelamento || tipo == TipoFalhaOperacional::conta;
}

bool RelatoAutomatico::ehRuidoDeTeste(std::string_view erro, std::string_view onde) {
  const std::string o = base::minusculasAscii(base::aparar(onde));
  return o == "gtk-test" || o == "glib-gtest" || erro.find("was changed by the test") != std::string_view::npos;
}

std::string RelatoAutomatico::apenasNossoEcossistema(std::string_view texto) {
  static const base::Regex caminho(R"((?:[A-Za-z]:\\|/)[^\s'"<>|)]{3,})");
  static const base::Regex citacao(R"((['"])[^'"]{24,}\1)");
  // Secrets go first, so that no later step can leave half of one behind.
  const std::string limpo = RedatorDeSegredos::redigir(texto);

  std::string semCaminhos;
  std::size_t desde = 0;
  for (const auto& m : caminho.todas(limpo)) {
    semCaminhos.append(limpo, desde, m.inicio() - desde);
    const std::string& c = m.texto();
    std::string extensao;
    if (const auto ponto = c.rfind('.'); ponto != std::string::npos && ponto > 0 && c.size() - ponto <= 6 &&
                                         c.find_first_of("/\\", ponto) == std::string::npos)
      extensao = c.substr(ponto);
    semCaminhos += "<caminho" + extensao + ">";
    desde = m.fim();
  }
  semCaminhos.append(limpo, desde);

  // A compiler-style caret line points at the source line above it: both go.
  std::vector<std::string> linhas;
  std::size_t inicio = 0;
  while (true) {
    const auto fim = semCaminhos.find('\n', inicio);
    const std::string linha = semCaminhos.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (base::aparar(linha).starts_with("^")) {
      if (!linhas.empty()) linhas.pop_back();
    } else {
      linhas.push_back(linha);
    }
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  std::string junto;
  for (std::size_t i = 0; i < linhas.size(); ++i) {
    if (i) junto += '\n';
    junto += linhas[i];
  }
  return base::aparar(citacao.substituir(junto, "<conteudo>"));
}

std::string RelatoAutomatico::apenasNossaPilha(std::string_view pilha) {
  // Our own libraries and sources, the toolkit's and the C++ run time's.
  static const base::Regex nossa(
      R"(zerezi|varnoque_zu|lib(?:gtk|gdk|glib|gobject|gio)-|\bgtk_|\bgdk_|\bg_|libstdc\+\+|libc\.so|\bstd::)");
  std::string saida;
  std::size_t n = 0, inicio = 0;
  const std::string redigida = RedatorDeSegredos::redigir(pilha);
  while (inicio <= redigida.size() && n < kLinhasDaPilha) {
    const auto fim = redigida.find('\n', inicio);
    const std::string linha = redigida.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
    if (!base::aparar(linha).empty() && nossa.testar(linha)) {
      if (n++) saida += '\n';
      saida += linha;
    }
    if (fim == std::string::npos) break;
    inicio = fim + 1;
  }
  return saida;
}

std::string RelatoAutomatico::assinatura(std::string_view tipo, std::string_view onde, std::string_view resumo) {
  static const base::Regex numeros(R"([0-9a-f]{4,}|\d+)");
  const std::string texto =
      std::string(tipo) + "|" + std::string(onde) + "|" + numeros.substituir(base::minusculas(resumo), "#");
  gchar* soma = g_compute_checksum_for_string(G_CHECKSUM_SHA256, texto.c_str(), static_cast<gssize>(texto.size()));
  std::string hex(soma ? soma : "");
  g_free(soma);
  return hex.substr(0, 16);
}

bool RelatoAutomatico::valeMandar(const std::string& assinatura) {
  auto& e = execucaoDosRelatos();
  if (e.aceitos >= kRelatosPorExecucao) return false;
  if (!e.jaContou.insert(assinatura).second) return false;
  ++e.aceitos;
  return true;
}

std::string RelatoAutomatico::classeDaFalha(std::exception_ptr erro) {
  if (!erro) return "outra";
  try {
    std::rethrow_exception(erro);
  } catch (const CheckpointRuntimeIncompleto&) {
    return "checkpoint";
  } catch (const LlmException&) {
    return "llm";
  } catch (const std::filesystem::filesystem_error&) {
    return "arquivo";
  } catch (const std::ios_base::failure&) {
    return "arquivo";
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::timed_out) return "timeout";
    if (erroDeSocket(e.code())) return "rede";
    return "outra";
  } catch (const nlohmann::json::parse_error&) {
    return "formato";
  } catch (const nlohmann::json::type_error&) {
    return "tipo";
  } catch (const std::bad_cast&) {
    return "tipo";
  } catch (const std::bad_variant_access&) {
    return "tipo";
  } catch (const std::invalid_argument&) {
    return "formato";
  } catch (const std::logic_error&) {
    return "estado";
  } catch (...) {
    return "outra";
  }
}

std::string RelatoAutomatico::categoriaDaCausaDoCheckpoint(std::exception_ptr erro) {
  std::exception_ptr atual = erro;
  for (int passo = 0; passo <= 8; ++passo) {
    try {
      std::rethrow_exception(atual);
    } catch (const CheckpointRuntimeIncompleto& c) {
      for (const char* codigo : kCausasDoCheckpoint)
        if (c.causa() == codigo) return c.causa();
      if (passo == 8) return "outra";
      try {
        std::rethrow_if_nested(c);
      } catch (...) {
        atual = std::current_exception();
        continue;
      }
      return "outra";
    } catch (...) {
      return classeDaFalha(atual);
    }
  }
  return "outra";
}

std::string RelatoAutomatico::enderecoDoRelato(std::string_view baseUrl) {
  GUri* uri = g_uri_parse(std::string(base::aparar(baseUrl)).c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!uri) return {};
  std::string saida;
  if (const char* host = g_uri_get_host(uri); host && *host) {
    static const base::Regex v1(R"(/v1/?$)");
    std::string caminho = v1.substituir(g_uri_get_path(uri), "", base::Ocorrencias::primeira);
    while (caminho.ends_with('/')) caminho.pop_back();
    caminho += kCaminho;
    GUri* novo = g_uri_build(G_URI_FLAGS_ENCODED, g_uri_get_scheme(uri), g_uri_get_userinfo(uri), host,
                             g_uri_get_port(uri), caminho.c_str(), g_uri_get_query(uri), nullptr);
    gchar* texto = g_uri_to_string(novo);
    saida = texto;
    g_free(texto);
    g_uri_unref(novo);
  }
  g_uri_unref(uri);
  return saida;
}

std::map<std::string, int> RelatoAutomatico::contagem() {
  try {
    return execucaoDosRelatos().contados;
  } catch (...) {
    return {};
  }
}

void RelatoAutomatico::esquecerExecucao() {
  execucaoDosRelatos().jaContou.clear();
  execucaoDosRelatos().aceitos = 0;
}

} // namespace zerezi
