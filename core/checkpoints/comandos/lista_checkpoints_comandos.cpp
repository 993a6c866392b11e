#include "core/checkpoints/comandos/lista_checkpoints_comandos.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/regex.hpp"
#include "base/texto.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos.hpp"
#include "core/checkpoints/comandos/checkpoints_comandos_privado.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "data/arquivo_atomico.hpp"

namespace zerezi {

namespace {

namespace fs = std::filesystem;

// At most one byte past the ceiling, so an oversized record shows; none
// for something that is not a regular file.
std::optional<std::string> listaLerRegistro(const std::string& caminho, bool pularGrande) {
  const int fd = ::open(caminho.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct Fechar {
    int fd;
    ~Fechar() { ::close(fd); }
  } fechar{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (static_cast<std::size_t>(st.st_size) > CheckpointsComandos::kMaximoRegistro) {
    if (pularGrande) return std::nullopt;
    throw std::runtime_error("command_checkpoint_metadata_limit");
  }
  std::string bytes;
  char buf[65536];
  while (bytes.size() <= CheckpointsComandos::kMaximoRegistro) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    bytes.append(buf, static_cast<std::size_t>(n));
  }
  return bytes;
}

const std::set<std::string>& listaChavesPermitidas() {
  static const std::set<std::string> chaves{"v",    "id",     "conta",  "projeto", "geracao", "turno",
                                            "conversa", "comando", "baseline", "ref",  "head",    "branch",
                                            "indice", "estado", "checkpoint", "ponto"};
  return chaves;
}

std::string listaRelativo(const std::string& raiz, const std::string& caminho) {
  return fs::path(caminho).lexically_normal().lexically_relative(fs::path(raiz).lexically_normal()).string();
}

} // namespace

base::Tarefa<std::vector<RegistroCheckpointComando>> CheckpointsComandos::listar(EscopoCheckpointComando escopo) {
  escopo.conferir();
  const std::string pasta = raiz(escopo, false);
  std::vector<RegistroCheckpointComando> lista;
  std::error_code e;
  if (!fs::is_directory(fs::symlink_status(pasta, e))) co_return lista;
  escopo.conferir();
  static const base::Regex nomeDoRegistro(R"(^[a-f0-9]{64}\.json$)");
  static const base::Regex chave(R"(^[A-Za-z0-9_.:-]{1,300}$)");
  DIR* d = ::opendir(pasta.c_str());
  if (!d) co_return lista;
  std::vector<std::string> nomes;
  while (dirent* entrada = ::readdir(d)) nomes.emplace_back(entrada->d_name);
  ::closedir(d);
  const std::string minhaChave = escopo.chave();
  for (const std::string& nome : nomes) {
    if (lista.size() >= kMaximoPendentes) break;
    if (!nomeDoRegistro.testar(nome)) continue;
    struct stat st {};
    const std::string caminho = pasta + "/" + nome;
    if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const std::optional<std::string> bytes = listaLerRegistro(caminho, true);
    escopo.conferir();
    if (!bytes || bytes->size() > kMaximoRegistro) continue;
    if (!g_utf8_validate(bytes->data(), static_cast<gssize>(bytes->size()), nullptr)) continue;
    nlohmann::ordered_json r;
    try {
      r = nlohmann::ordered_json::parse(*bytes);
    } catch (const nlohmann::json::parse_error&) {
      continue;
    }
    if (!r.is_object()) continue;
    bool soPermitidas = true;
    for (const auto& [k, v] : r.items()) soPermitidas = soPermitidas && listaChavesPermitidas().count(k) > 0;
    if (!soPermitidas) continue;
    const std::string id = nome.substr(0, nome.size() - 5);
    auto textoDe = [&r](const char* k) {
      auto it = r.find(k);
      return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto v = r.find("v");
    if (textoDe("id") != id || !chave.testar(textoDe("comando")) || v == r.end() || !v->is_number_integer() ||
        v->get<std::int64_t>() != 1 || textoDe("conta") != minhaChave ||
        textoDe("projeto") != escopo.identidadeDoProjeto || textoDe("estado") != "capturado" || !r.contains("checkpoint"))
      continue;
    std::optional<CheckpointDoTurno> cp = CheckpointDoTurno::fromJson(r["checkpoint"]);
    if (!cp || cp->arquivos.size() > kMaximoNomes || cp->id != "comando-" + id) continue;
    const std::string pastaDoCofre = comandos::sha256(cp->id);
    for (const ArquivoDoCheckpoint& a : cp->arquivos) {
      bool certo = a.caminhoDestino.empty() && comandos::dentroDaRaiz(escopo.pastaDoProjeto, a.caminho);
      if (certo) {
        try {
          certo = comandos::seguro(listaRelativo(escopo.pastaDoProjeto, a.caminho)).has_value();
        } catch (const std::invalid_argument&) {
          certo = false;
        }
      }
      certo = certo && a.referencia == (fs::path(pastaDoCofre) / (comandos::sha256(a.caminho) + ".bin")).string();
      if (!certo) throw std::runtime_error("invalid_command_checkpoint");
    }
    if (auto ponto = r.find("ponto"); ponto != r.end() && !ponto->is_object() && !ponto->is_null())
      throw std::runtime_error("invalid_command_checkpoint");
    lista.push_back({id, std::move(*cp)});
  }
  co_return lista;
}

base::Tarefa<ResultadoDeRestauracao> CheckpointsComandos::restaurar(EscopoCheckpointComando escopo, std::string id) {
  if (escopo.autorizar) {
    auto autorizar = escopo.autorizar();
    co_await std::move(autorizar);
  }
  escopo.conferir();
  auto corpo = [this, escopo, id]() { return restaurarAutorizado(escopo, id); };
  std::function<void()> conferir = [escopo] { escopo.conferir(); };
  auto zona = Permissoes::instance().rodarComEscritaAutorizada(escopo.pastaDoProjeto, corpo,
                                                               escopo.identidadeDoProjeto, conferir);
  co_return co_await std::move(zona);
}

base::Tarefa<ResultadoDeRestauracao> CheckpointsComandos::restaurarAutorizado(EscopoCheckpointComando escopo,
                                                                             std::string id) {
  escopo.conferir();
  auto ler = listar(escopo);
  std::vector<RegistroCheckpointComando> lista = co_await std::move(ler);
  auto it = std::find_if(lista.begin(), lista.end(), [&](const RegistroCheckpointComando& r) { return r.id == id; });
  if (it == lista.end()) throw std::runtime_error("unknown_command_checkpoint");
  RegistroCheckpointComando registro = std::move(*it);
  if (escopo.remoto) {
    auto remoto = restaurarRemoto(escopo, std::move(registro));
    co_return co_await std::move(remoto);
  }
  const std::string raizDoProjeto = escopo.pastaDoProjeto;
  const CheckpointDoTurno depoisDoComando = registro.checkpoint;

  OpcoesDeRestauracao opcoes;
  opcoes.validar = [escopo] {
    escopo.conferir();
    Permissoes::instance().validarEscopoDeEscrita();
  };
  opcoes.lerAtual = [raizDoProjeto](std::string caminho) -> base::Tarefa<EstadoDoArquivo> {
    auto ler = comandos::lerAtual(raizDoProjeto, listaRelativo(raizDoProjeto, caminho));
    std::optional<Bytes> bytes = co_await std::move(ler);
    co_return bytes ? EstadoDoArquivo{std::move(*bytes), true} : EstadoDoArquivo{};
  };
  // A file changed after the command is never overwritten.
  opcoes.antesDeRestaurar = [raizDoProjeto, depoisDoComando](std::string caminho) -> base::Tarefa<void> {
    auto ler = comandos::lerAtual(raizDoProjeto, listaRelativo(raizDoProjeto, caminho));
    const std::optional<Bytes> agora = co_await std::move(ler);
    if (comandos::hashDeixadoPeloComando(depoisDoComando, caminho) != comandos::hashDe(agora))
      throw std::runtime_error("command_checkpoint_restore_conflict");
  };
  auto desfazer = cofre().restaurar(registro.checkpoint, nullptr, std::move(opcoes));
  ResultadoDeRestauracao resultado = co_await std::move(desfazer);
  escopo.conferir();
  auto persistir = persistirRestauracao(escopo, registro);
  co_await std::move(persistir);
  co_return resultado;
}

base::Tarefa<void> CheckpointsComandos::persistirRestauracao(const EscopoCheckpointComando& escopo,
                                                             const RegistroCheckpointComando& registro) {
  escopo.conferir();
  const std::string caminho = raiz(escopo) + "/" + registro.id + ".json";
  struct stat st {};
  if (::lstat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) throw std::runtime_error("invalid_command_checkpoint");
  const std::optional<std::string> bytes = listaLerRegistro(caminho, false);
  escopo.conferir();
  if (!bytes) throw std::runtime_error("invalid_command_checkpoint");
  if (bytes->size() > kMaximoRegistro) throw std::runtime_error("command_checkpoint_metadata_limit");
  if (!g_utf8_validate(bytes->data(), static_cast<gssize>(bytes->size()), nullptr))
    throw std::invalid_argument("invalid_utf8");
  nlohmann::ordered_json r = nlohmann::ordered_json::parse(*bytes);
  if (!r.is_object()) throw std::invalid_argument("invalid_command_checkpoint");
  auto textoDe = [&r](const char* k) {
    auto it = r.find(k);
    return it != r.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (textoDe("id") != registro.id || textoDe("conta") != escopo.chave() ||
      textoDe("projeto") != escopo.identidadeDoProjeto)
    throw std::runtime_error("invalid_command_checkpoint");
  r["checkpoint"] = registro.checkpoint.toJson();
  const std::string texto = r.dump();
  if (texto.size() > kMaximoRegistro) throw std::runtime_error("command_checkpoint_metadata_limit");
  escopo.conferir();
  auto gravar = ArquivoAtomico::gravarBytes(caminho, std::vector<std::uint8_t>(texto.begin(), texto.end()),
                                            {.modoPosix = 0600});
  co_await std::move(gravar);
  escopo.conferir();
}

base::Tarefa<std::vector<CheckpointDeComandoNaLista>> listarCheckpointsDeComandos(Store& store, Projeto projeto,
                                                                                  std::string conversaId) {
  const auto escopo = EscopoCheckpointComando::deProjeto(store, "consulta-" + conversaId, conversaId, projeto, false);
  auto ler = CheckpointsComandos::instance().listar(escopo);
  const std::vector<RegistroCheckpointComando> registros = co_await std::move(ler);
  std::vector<CheckpointDeComandoNaLista> lista;
  for (const RegistroCheckpointComando& r : registros) {
    CheckpointDeComandoNaLista item{r.id, r.checkpoint.criadoEm, {}, r.checkpoint.podeDesfazer()};
    for (const ArquivoDoCheckpoint& a : r.checkpoint.arquivos) item.caminhos.push_back(a.caminho);
    lista.push_back(std::move(item));
  }
  co_return lista;
}

base::Tarefa<ResultadoDeRestauracao> desfazerCheckpointDeComando(Store& store, Projeto projeto,
                                                                 std::string conversaId, std::string id) {
  const auto escopo = EscopoCheckpointComando::deProjeto(store, "consulta-" + conversaId, conversaId, projeto, false);
  auto restaurar = CheckpointsComandos::instance().restaurar(escopo, std::move(id));
  co_return co_await std::move(restaurar);
}

} // namespace zerezi
