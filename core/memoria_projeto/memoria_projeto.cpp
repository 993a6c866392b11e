// The guarded steps of a project's memory and the reading of its documents:
// every path confined to the project, no symbolic link crossed, 1 MiB per
// document, compare before writing and read back after, one queue per
// project and account. The proposals live in proposta_memoria_projeto.cpp.
#include "core/memoria_projeto/memoria_projeto.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>

#include "base/regex.hpp"
#include "base/sinal.hpp"
#include "base/texto.hpp"
#include "core/projetos/cliente_sftp.hpp"
#include "core/terminal/comando_projeto.hpp"
#include "sync/primitivas_cripto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

std::function<std::int64_t()>& documentosRelogio() {
  static std::function<std::int64_t()> relogio;
  return relogio;
}

struct tm documentosTmLocal(std::int64_t micros, std::int64_t& resto) {
  std::int64_t segundos = micros / 1000000;
  resto = micros % 1000000;
  if (resto < 0) {
    resto += 1000000;
    segundos -= 1;
  }
  const auto t = static_cast<std::time_t>(segundos);
  struct tm local {};
  localtime_r(&t, &local);
  return local;
}

std::string documentosSha256(std::string_view bytes) { return primitivas::hex(primitivas::sha256(bytes)); }

// The queue of each project and account: the completion of the operation
// queued last. Shared by every instance of the process.
std::map<std::string, std::shared_ptr<base::Sinal>>& documentosFilas() {
  static std::map<std::string, std::shared_ptr<base::Sinal>> filas;
  return filas;
}

// Fires the slot and frees the key also when the task is dropped mid-wait,
// so that nothing queued behind it waits forever.
struct DocumentosVezNaFila {
  std::string chave;
  std::shared_ptr<base::Sinal> sinal;
  ~DocumentosVezNaFila() {
    sinal->disparar();
    auto& filas = documentosFilas();
    auto it = filas.find(chave);
    if (it != filas.end() && it->second == sinal) filas.erase(it);
  }
};

bool documentosNomeDeDiario(const std::string& nome) {
  static const base::Regex kNome(R"(^\d{4}-\d{2}-\d{2}\.md$)");
  return kNome.testar(nome);
}

// Strict UTF-8: NUL is a character like any other, which g_utf8_validate
// would refuse inside a counted buffer.
bool documentosUtf8Estrito(const std::string& bytes) {
  std::size_t inicio = 0;
  while (inicio <= bytes.size()) {
    auto fim = bytes.find('\0', inicio);
    if (fim == std::string::npos) fim = bytes.size();
    if (fim > inicio && !g_utf8_validate(bytes.data() + inicio, static_cast<gssize>(fim - inicio), nullptr))
      return false;
    inicio = fim + 1;
  }
  return true;
}

// A local time as the markers write it (or a date alone, or with a zone),
// in milliseconds since the epoch; none when it is not one.
std::optional<std::int64_t> documentosLerInstante(const std::string& texto) {
  static const base::Regex kInstante(
      R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?(Z|[+-]\d{2}(?::?\d{2})?)?$)");
  const auto c = kInstante.buscar(texto);
  if (!c) return std::nullopt;
  const auto numero = [&](std::size_t g) { return c->grupo(g) ? std::stoi(c->grupo(g)->texto) : 0; };
  struct tm partes {};
  partes.tm_year = numero(1) - 1900;
  partes.tm_mon = numero(2) - 1;
  partes.tm_mday = numero(3);
  partes.tm_hour = numero(4);
  partes.tm_min = numero(5);
  partes.tm_sec = numero(6);
  if (partes.tm_mon < 0 || partes.tm_mon > 11 || partes.tm_mday < 1 || partes.tm_mday > 31 || partes.tm_hour > 23 ||
      partes.tm_min > 59 || partes.tm_sec > 59)
    return std::nullopt;
  std::int64_t milis = 0;
  if (c->grupo(7)) {
    std::string fracao = c->grupo(7)->texto;
    fracao.resize(3, '0');
    milis = std::stoi(fracao);
  }
  std::time_t segundos;
  if (c->grupo(8)) {
    segundos = timegm(&partes);
    const auto& zona = c->grupo(8)->texto;
    if (zona != "Z") {
      const int horas = std::stoi(zona.substr(1, 2));
      const std::string resto = zona.size() > 3 ? zona.substr(zona.size() - 2) : "0";
      const int desvio = horas * 3600 + std::stoi(resto) * 60;
      segundos -= zona[0] == '+' ? desvio : -desvio;
    }
  } else {
    partes.tm_isdst = -1;
    segundos = mktime(&partes);
  }
  return static_cast<std::int64_t>(segundos) * 1000 + milis;
}

} // namespace

std::int64_t agoraDaMemoria() {
  const auto& relogio = documentosRelogio();
  return relogio ? relogio() : g_get_real_time();
}

void definirRelogioDaMemoria(std::function<std::int64_t()> relogio) { documentosRelogio() = std::move(relogio); }

std::string instanteLocalDaMemoria(std::int64_t micros) {
  std::int64_t resto = 0;
  const auto l = documentosTmLocal(micros, resto);
  char texto[96];
  int n = std::snprintf(texto, sizeof texto, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", l.tm_year + 1900, l.tm_mon + 1,
                        l.tm_mday, l.tm_hour, l.tm_min, l.tm_sec, static_cast<int>(resto / 1000));
  if (resto % 1000 != 0)
    std::snprintf(texto + n, sizeof texto - static_cast<std::size_t>(n), "%03d", static_cast<int>(resto % 1000));
  return texto;
}

std::string dataLocalDaMemoria(std::int64_t micros) {
  std::int64_t resto = 0;
  const auto l = documentosTmLocal(micros, resto);
  char texto[48];
  std::snprintf(texto, sizeof texto, "%04d-%02d-%02d", l.tm_year + 1900, l.tm_mon + 1, l.tm_mday);
  return texto;
}

MemoriaProjeto::MemoriaProjeto(std::string conta, Projeto projeto, ClienteSftp* sftp, std::function<bool()> valida,
                               Projetos* projetos)
    : conta_(std::move(conta)), projeto_(std::move(projeto)), sftp_(sftp), valida_(std::move(valida)),
      projetos_(projetos) {}

Projetos& MemoriaProjeto::projetos() const { return projetos_ ? *projetos_ : Projetos::instance(); }

std::string MemoriaProjeto::hashDoTexto(const std::optional<std::string>& texto) {
  return documentosSha256(texto ? "texto:" + *texto : std::string("ausente"));
}

void MemoriaProjeto::_validar(bool escrita) {
  if (valida_ && !valida_()) invalidada_ = true;
  if (invalidada_) throw ErroDaMemoriaProjeto(t("A conta desta operação mudou."));
  if (escrita && base::aparar(conta_).empty())
    throw ErroDaMemoriaProjeto(t("A escrita exige uma conta e sua validação."));
  const auto raiz = base::aparar(projeto_.caminho);
  if (raiz.empty() || raiz.front() != '/')
    throw ErroDaMemoriaProjeto(t("A memória exige uma raiz de projeto absoluta."));
  // Refuses a project the current zone may not use.
  (void)projetos().resolverProjeto(projeto_);
}

std::string MemoriaProjeto::_alvo(const std::string& caminho) const {
  namespace fs = std::filesystem;
  bool invalido = caminho.find('\\') != std::string::npos || caminho.starts_with("/");
  for (std::size_t inicio = 0; !invalido && inicio <= caminho.size();) {
    const auto fim = std::min(caminho.find('/', inicio), caminho.size());
    invalido = caminho.compare(inicio, fim - inicio, "..") == 0;
    inicio = fim + 1;
  }
  if (invalido) throw ErroDeFormatoDaMemoria(t("Caminho de memória inválido."));
  const auto semBarraFinal = [](std::string s) {
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
  };
  const std::string raiz = semBarraFinal(fs::path(base::aparar(projeto_.caminho)).lexically_normal().string());
  const std::string alvo = semBarraFinal((fs::path(raiz) / caminho).lexically_normal().string());
  const bool dentro = alvo == raiz || alvo.starts_with(raiz == "/" ? raiz : raiz + "/");
  if (!dentro) throw ErroDeFormatoDaMemoria(t("A memória precisa ficar dentro do projeto."));
  return alvo;
}

base::Tarefa<void> MemoriaProjeto::_guardar(std::string caminho) {
  _validar();
  const std::string alvo = _alvo(caminho);
  if (projeto_.naRede())
    throw ErroDaMemoriaProjeto(
        t("O transporte da pasta de rede ainda não valida links simbólicos. Use o executor SSH."));
  if (projeto_.remoto() && !sftp_) throw ErroDaMemoriaProjeto(t("Sem conexão com o servidor do projeto."));
  const std::string raiz = _alvo("");
  std::string prefixo = raiz;
  std::size_t inicio = raiz == "/" ? 1 : raiz.size() + 1;
  while (inicio <= alvo.size() && alvo.size() > raiz.size()) {
    const auto fim = std::min(alvo.find('/', inicio), alvo.size());
    prefixo = alvo.substr(0, fim);
    inicio = fim + 1;
    const bool ehAlvo = prefixo == alvo;
    if (projeto_.remoto()) {
      std::optional<AtributosSftp> atributos;
      try {
        auto pedir = sftp_->atributosSemSeguir(prefixo);
        atributos = co_await std::move(pedir);
      } catch (const ErroSftp& e) {
        if (e.status() != ErroSftp::kSemArquivo) throw;
      }
      _validar();
      if (!atributos) break;
      if (atributos->link()) throw ErroDaMemoriaProjeto(t("Memória não pode atravessar links simbólicos."));
      if (ehAlvo && atributos->tamanho.value_or(0) > kLimite)
        throw ErroDaMemoriaProjeto(t("Documento de memória excede o limite."));
    } else {
      struct stat st {};
      const bool achou = ::lstat(prefixo.c_str(), &st) == 0;
      const int erro = errno;
      _validar();
      if (!achou) {
        if (erro == ENOENT) break;
        throw std::system_error(erro, std::generic_category(), prefixo);
      }
      if (S_ISLNK(st.st_mode)) throw ErroDaMemoriaProjeto(t("Memória não pode atravessar links simbólicos."));
      if (ehAlvo && S_ISREG(st.st_mode)) {
        const auto tamanho = static_cast<std::uint64_t>(st.st_size);
        _validar();
        if (tamanho > kLimite) throw ErroDaMemoriaProjeto(t("Documento de memória excede o limite."));
      }
    }
  }
  _validar();
}

base::Tarefa<std::optional<std::string>> MemoriaProjeto::_ler(std::string caminho) {
  _validar();
  std::function<void()> validar = [this] { _validar(); };
  auto ler = ComandoProjeto::lerLimitado(projeto_, caminho, sftp_, validar, kLimite);
  std::optional<std::string> bytes = co_await std::move(ler);
  _validar();
  if (!bytes) co_return std::nullopt;
  if (!documentosUtf8Estrito(*bytes))
    throw ErroDeFormatoDaMemoria(t("O documento de memória não está em UTF-8 válido."));
  // A leading byte-order mark stays as the text's first character: the bytes
  // are the text, so hashes and rewrites keep it.
  co_return bytes;
}

base::Tarefa<void> MemoriaProjeto::_gravar(std::string caminho, std::string texto,
                                          std::optional<std::string> esperado) {
  if (texto.size() > kLimite) throw ErroDaMemoriaProjeto(t("Documento de memória excede o limite."));
  co_await _guardar(caminho);
  auto lerAtual = _ler(caminho);
  const std::optional<std::string> atual = co_await std::move(lerAtual);
  if (hashDoTexto(atual) != hashDoTexto(esperado))
    throw ErroDaMemoriaProjeto(t("A memória mudou. Revise uma nova proposta."));
  co_await _guardar(caminho);
  _validar();
  OpcoesDeGravarTexto opcoes;
  // The memory's bytes are written as they are: no line-break or
  // byte-order-mark adaptation, or the read-back would differ.
  opcoes.adaptarFormato = false;
  opcoes.ligacoes.sftp = sftp_;
  auto gravar = projetos().gravar(_alvo(caminho), texto, projeto_, std::move(opcoes));
  co_await std::move(gravar);
  _validar();
  auto lerDeVolta = _ler(caminho);
  const std::optional<std::string> gravado = co_await std::move(lerDeVolta);
  if (!gravado || *gravado != texto)
    throw ErroDaMemoriaProjeto(t("Não foi possível confirmar a gravação da memória."));
}

base::Tarefa<void> MemoriaProjeto::_backup(std::string caminho, std::optional<std::string> texto) {
  if (!texto) co_return;
  std::string chave = caminho;
  chave.push_back('\0');
  chave += *texto;
  const std::string destino = ".zerezi/backups/memoria-" + documentosSha256(chave) + ".md";
  auto ler = _ler(destino);
  const std::optional<std::string> existente = co_await std::move(ler);
  if (existente && *existente == *texto) co_return;
  if (existente) throw ErroDaMemoriaProjeto(t("Backup de memória divergente."));
  auto gravar = _gravar(destino, *texto, std::nullopt);
  co_await std::move(gravar);
}

base::Tarefa<void> MemoriaProjeto::_serial(std::function<base::Tarefa<void>()> acao) {
  const std::string chave = projeto_.identidadeNoCatalogo() + ":" + conta_;
  auto& filas = documentosFilas();
  std::shared_ptr<base::Sinal> anterior;
  if (auto it = filas.find(chave); it != filas.end()) anterior = it->second;
  DocumentosVezNaFila vez{chave, std::make_shared<base::Sinal>()};
  filas[chave] = vez.sinal;
  if (anterior) co_await anterior->esperar();
  _validar();
  auto tarefa = acao();
  co_await std::move(tarefa);
}

base::Tarefa<std::vector<std::string>> MemoriaProjeto::_diariosRecentes() {
  const std::string pasta = ".zerezi/historico";
  std::exception_ptr falha;
  std::vector<std::string> recentes;
  try {
    co_await _guardar(pasta);
    const std::string alvo = _alvo(pasta);
    // A missing folder raises here, before the listing, whose own message
    // for it would not tell absence apart from other failures.
    if (projeto_.remoto()) {
      auto sondar = sftp_->atributosSemSeguir(alvo);
      (void)co_await std::move(sondar);
    } else {
      const int fd = ::open(alvo.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) throw std::system_error(errno, std::generic_category(), alvo);
      DIR* dir = ::fdopendir(fd);
      if (!dir) {
        const int erro = errno;
        ::close(fd);
        throw std::system_error(erro, std::generic_category(), alvo);
      }
      (void)::readdir(dir);
      ::closedir(dir);
    }
    _validar();
    OpcoesDeAcesso acesso;
    acesso.ligacoes.sftp = sftp_;
    auto listar = projetos().listar(alvo, projeto_, std::move(acesso));
    const std::vector<ItemArquivo> itens = co_await std::move(listar);
    _validar();
    std::vector<std::string> nomes;
    for (const auto& item : itens)
      if (!item.pasta && documentosNomeDeDiario(item.nome)) nomes.push_back(item.nome);
    std::sort(nomes.begin(), nomes.end(), std::greater<>());
    if (nomes.size() > 7) nomes.resize(7);
    for (const auto& nome : nomes) recentes.push_back(pasta + "/" + nome);
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    _validar();
    if (_ausente(falha)) co_return std::vector<std::string>{};
    std::rethrow_exception(falha);
  }
  co_return recentes;
}

std::optional<std::int64_t> MemoriaProjeto::_ultimaData(const std::optional<std::string>& agentes,
                                                        const std::vector<DocumentoMemoriaProjeto>& diarios) {
  static const base::Regex kMarca(R"(zerezi:(?:atualizado|registrado):([^ ]+) -->)");
  std::optional<std::int64_t> ultima;
  const auto varrer = [&](const std::string& texto) {
    for (const auto& c : kMarca.todas(texto)) {
      const auto quando = documentosLerInstante(c.grupo(1)->texto);
      if (quando && (!ultima || *quando > *ultima)) ultima = quando;
    }
  };
  if (agentes) varrer(*agentes);
  for (const auto& d : diarios) varrer(d.texto);
  if (!ultima && !diarios.empty()) {
    std::string nome = std::filesystem::path(diarios.front().caminho).stem().string();
    ultima = documentosLerInstante(nome);
  }
  return ultima;
}

bool MemoriaProjeto::_ausente(std::exception_ptr erro) {
  if (!erro) return false;
  try {
    std::rethrow_exception(erro);
  } catch (const ErroSftp& e) {
    return e.status() == ErroSftp::kSemArquivo;
  } catch (const std::system_error& e) {
    return e.code().value() == ENOENT;
  } catch (const std::exception& e) {
    // The LAN-folder client tells a missing file only by its message.
    return std::string_view(e.what()).starts_with("Não achei esse arquivo");
  } catch (...) {
    return false;
  }
}

std::string MemoriaProjeto::_modelo(const std::string& data) {
  return "## Visão do projeto\nNão registrado.\n\n## Como rodar, testar e publicar\nNão registrado.\n\n"
         "## Convenções\nNão registrado.\n\n## Decisões (" +
         data +
         ")\nNão registrado.\n\n## Armadilhas conhecidas\nNão registrado.\n\n"
         "## Estado atual e próximos passos\nNão registrado.";
}

base::Tarefa<EstadoMemoriaProjeto> MemoriaProjeto::carregar() {
  static const base::Regex kResumo(kPadraoDoResumoPortavel);
  _validar();
  EstadoMemoriaProjeto estado;
  auto lerGuia = _ler("AGENTS.md");
  estado.agentes = co_await std::move(lerGuia);
  auto listar = _diariosRecentes();
  const std::vector<std::string> caminhos = co_await std::move(listar);
  for (const auto& caminho : caminhos) {
    auto ler = _ler(caminho);
    std::optional<std::string> texto = co_await std::move(ler);
    if (!texto) continue;
    auto blocos = kResumo.todas(*texto);
    for (auto it = blocos.rbegin(); it != blocos.rend(); ++it) estado.resumos.push_back({caminho, it->texto()});
    estado.diarios.push_back({caminho, std::move(*texto)});
  }
  _validar();
  estado.atualizadoEm = _ultimaData(estado.agentes, estado.diarios);
  co_return estado;
}

} // namespace zerezi
