#include "data/log_local.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <deque>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace fs = std::filesystem;

namespace zerezi {
namespace {

constexpr std::uintmax_t kTamanhoDeRotacao = 4194304;
constexpr int kArquivosAntigos = 5;
constexpr std::size_t kMaximoDeCaracteres = 4000;

const char* textoDoNivel(NivelDoLog n) {
  switch (n) {
  case NivelDoLog::aviso: return "aviso";
  case NivelDoLog::erro: return "erro";
  case NivelDoLog::info: break;
  }
  return "info";
}

// Words that name a secret, in free text and as keys.
constexpr const char* kPalavrasSecretas = "(?:authorization|token|api[_-]?key|password|senha|secret)";

struct Regra {
  base::Regex padrao;
  std::string troca;
};

std::vector<Regra> criarRegras() {
  base::OpcoesDeRegex i;
  i.ignorarCaixa = true;
  const std::string kw = kPalavrasSecretas;
  std::vector<Regra> r;
  // A quoted key with its text value, inside JSON that was itself put in a
  // JSON string ("{\"api_key\":\"...\"}"), then in plain JSON text. Numbers
  // stay: token counts are not secrets.
  r.push_back({base::Regex(R"re((\\"[^"\\]*)re" + kw + R"re([^"\\]*\\"\s*:\s*)\\"(?:(?!\\").)*\\")re", i),
               R"re($1\"[removido]\")re"});
  r.push_back({base::Regex(R"re(("[^"\\]*)re" + kw + R"re([^"\\]*"\s*:\s*)"(?:[^"\\]|\\.)*")re", i),
               R"re($1"[removido]")re"});
  r.push_back({base::Regex(R"(authorization\s*[:=]\s*(?:bearer\s+)?[^\s,;]+)", i), "[segredo removido]"});
  r.push_back({base::Regex(R"(bearer\s+[a-z0-9._~+/-]+=*)", i), "[segredo removido]"});
  // A quoted value goes whole, blanks and commas included.
  r.push_back({base::Regex(R"((token|api[_-]?key|password|senha|secret)\s*[:=]\s*(?:"(?:[^"\\]|\\.)*"|'[^']*'|[^\s,;]+))", i),
               "$1[removido]"});
  r.push_back({base::Regex(R"((https?://[^\s:@/]+:)[^@\s]+@)", i), "$1[removido]"});
  return r;
}

const std::vector<Regra>& regras() {
  static const std::vector<Regra> r = criarRegras();
  return r;
}

const base::Regex& chaveSecreta() {
  static const base::Regex r(kPalavrasSecretas, base::OpcoesDeRegex{.ignorarCaixa = true});
  return r;
}

std::string limpar(std::string texto) {
  for (const auto& regra : regras()) texto = regra.padrao.substituir(texto, regra.troca);
  if (base::comprimentoUtf16(texto) <= kMaximoDeCaracteres) return texto;
  return base::cortarUtf16(texto, kMaximoDeCaracteres) + "…";
}

// Every text at any depth; a text under a key that names a secret goes whole.
nlohmann::ordered_json limparDados(const nlohmann::json& v) {
  if (v.is_string()) return limpar(v.get<std::string>());
  if (v.is_array()) {
    auto lista = nlohmann::ordered_json::array();
    for (const auto& e : v) lista.push_back(limparDados(e));
    return lista;
  }
  if (v.is_object()) {
    auto obj = nlohmann::ordered_json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.value().is_string() && chaveSecreta().testar(it.key())) obj[it.key()] = "[removido]";
      else obj[it.key()] = limparDados(it.value());
    }
    return obj;
  }
  return nlohmann::ordered_json(v);
}

std::string carimbo(std::int64_t micros) {
  std::time_t segundos = static_cast<std::time_t>(micros / 1000000);
  long resto = static_cast<long>(micros % 1000000);
  if (resto < 0) {
    resto += 1000000;
    --segundos;
  }
  std::tm utc{};
  gmtime_r(&segundos, &utc);
  char base[32];
  std::strftime(base, sizeof base, "%Y-%m-%dT%H:%M:%S", &utc);
  char fracao[16];
  if (resto % 1000 == 0) std::snprintf(fracao, sizeof fracao, ".%03ldZ", resto / 1000);
  else std::snprintf(fracao, sizeof fracao, ".%06ldZ", resto);
  return std::string(base) + fracao;
}

std::string pastaDoLog() {
  std::string suporte = plataforma::pastaDeSuporteDoAplicativo();
  if (suporte.empty()) suporte = plataforma::pastaTemporaria() + "/zerezi-logs-test-" + std::to_string(getpid());
  return suporte + "/logs";
}

std::string numerado(const fs::path& pasta, int n) {
  return (pasta / ("zerezi." + std::to_string(n) + ".jsonl")).string();
}

void rotacionar(const fs::path& pasta) {
  fs::path maisVelho = numerado(pasta, kArquivosAntigos);
  std::error_code ec;
  fs::remove(maisVelho, ec);
  if (ec) throw fs::filesystem_error("log_rotation_failed", maisVelho, ec);
  for (int n = kArquivosAntigos - 1; n >= 1; --n) {
    fs::path de = numerado(pasta, n);
    if (fs::exists(de)) fs::rename(de, numerado(pasta, n + 1));
  }
  fs::path atual = pasta / "zerezi.jsonl";
  if (fs::exists(atual)) fs::rename(atual, numerado(pasta, 1));
}

void acrescentar(const fs::path& arquivo, const std::string& linha) {
  int fd = ::open(arquivo.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "log_open_failed");
  // One write per line, so lines of several processes interleave whole.
  std::size_t feito = 0;
  while (feito < linha.size()) {
    ssize_t n = ::write(fd, linha.data() + feito, linha.size() - feito);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int e = errno;
      ::close(fd);
      throw std::system_error(e, std::generic_category(), "log_write_failed");
    }
    feito += static_cast<std::size_t>(n);
  }
  ::close(fd);
}

struct Pedido {
  std::string pasta;
  std::int64_t micros = 0;
  NivelDoLog nivel = NivelDoLog::info;
  std::string evento;
  nlohmann::json dados;
};

void gravar(const Pedido& p) {
  fs::path pasta = p.pasta;
  fs::create_directories(pasta);
  fs::path atual = pasta / "zerezi.jsonl";
  std::error_code ec;
  auto tamanho = fs::file_size(atual, ec);
  if (!ec && tamanho >= kTamanhoDeRotacao) rotacionar(pasta);

  nlohmann::ordered_json linha;
  linha["ts"] = carimbo(p.micros);
  linha["nivel"] = textoDoNivel(p.nivel);
  linha["evento"] = limpar(p.evento);
  linha["pid"] = static_cast<std::int64_t>(getpid());
  linha["dados"] = limparDados(p.dados);
  acrescentar(atual, linha.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
}

} // namespace

struct LogLocal::Fila {
  std::mutex m;
  std::condition_variable mudou;
  std::deque<Pedido> pedidos;
  std::uint64_t enfileirados = 0;
  std::uint64_t terminados = 0;
  bool parar = false;
  std::thread trabalhador;

  void rodar() {
    std::unique_lock trava(m);
    for (;;) {
      mudou.wait(trava, [&] { return parar || !pedidos.empty(); });
      if (pedidos.empty()) return; // stopping, and everything queued is written
      Pedido p = std::move(pedidos.front());
      pedidos.pop_front();
      trava.unlock();
      try {
        gravar(p);
      } catch (...) {
        // The line is lost; logging must never become a failure of its own.
      }
      trava.lock();
      ++terminados;
      mudou.notify_all();
    }
  }
};

LogLocal::LogLocal() : fila_(std::make_shared<Fila>()) {
  // Built before this instance, so they outlive it: its destructor still
  // writes what is queued at exit.
  regras();
  chaveSecreta();
  fila_->trabalhador = std::thread([f = fila_.get()] { f->rodar(); });
}

LogLocal::~LogLocal() {
  {
    std::lock_guard trava(fila_->m);
    fila_->parar = true;
  }
  fila_->mudou.notify_all();
  if (fila_->trabalhador.joinable()) fila_->trabalhador.join();
}

LogLocal& LogLocal::instance() {
  static LogLocal log;
  return log;
}

void LogLocal::registrar(const std::string& evento, NivelDoLog nivel) {
  registrar(evento, nlohmann::json::object(), nivel);
}

void LogLocal::registrar(const std::string& evento, const nlohmann::json& dados, NivelDoLog nivel) {
  try {
    Pedido p;
    // The folder is taken now, on the caller's thread, where the environment
    // is read and changed.
    p.pasta = pastaDoLog();
    p.micros = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    p.nivel = nivel;
    p.evento = evento;
    if (dados.is_object()) p.dados = dados;
    else if (dados.is_null()) p.dados = nlohmann::json::object();
    else p.dados = nlohmann::json{{"valor", dados}};
    {
      std::lock_guard trava(fila_->m);
      fila_->pedidos.push_back(std::move(p));
      ++fila_->enfileirados;
    }
    fila_->mudou.notify_all();
  } catch (...) {
    // Out of memory or the like: the line is dropped, the caller carries on.
  }
}

void LogLocal::registrarFalha(const std::string& evento, std::exception_ptr erro, NivelDoLog nivel) {
  std::string texto = "erro desconhecido";
  try {
    if (erro) std::rethrow_exception(erro);
  } catch (const std::exception& e) {
    texto = e.what();
  } catch (...) {
  }
  try {
    registrar(evento, nlohmann::json{{"erro", std::move(texto)}}, nivel);
  } catch (...) {
    // As registrar: a line that cannot even be built is dropped.
  }
}

base::Tarefa<void> LogLocal::esvaziar() {
  std::shared_ptr<Fila> fila = fila_;
  std::uint64_t alvo;
  {
    std::lock_guard trava(fila->m);
    alvo = fila->enfileirados;
    if (fila->terminados >= alvo) co_return;
  }
  // Named first: g++ 12 destroys a closure with captures twice when it is a
  // temporary of the co_await expression.
  auto espera = base::emTrabalhador([fila, alvo] {
    std::unique_lock trava(fila->m);
    fila->mudou.wait(trava, [&] { return fila->terminados >= alvo; });
  });
  co_await espera;
}

} // namespace zerezi
