#include "ui/anexos/anexos.hpp"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <system_error>

#include "app/chat/midias/gravacao_na_biblioteca.hpp"
#include "app/chat/midias/imagem_compacta.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/selecao_de_arquivos.hpp"
#include "base/texto.hpp"
#include "core/documentos/documentos.hpp"
#include "core/documentos/extrator_remoto.hpp"
#include "core/documentos/leitura_em_bytes.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/item_da_biblioteca.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/anexos/anexos_privado.hpp"
#include "ui/anexos/foto_da_camera.hpp"

namespace fs = std::filesystem;

namespace zerezi {

namespace {

constexpr std::int64_t kTeto = 20971520;
constexpr std::size_t kImagensDaGaleria = 4;

std::string acimaDoTeto(const std::string& nome) { return nome + ": " + t("passa do teto de") + " 20 MB."; }

// The length a file announces, else the one on disk; -1 when unknown.
std::int64_t tamanhoDe(const ArquivoDeEntrada& a) {
  if (a.tamanho) return *a.tamanho;
  if (a.bytes) return static_cast<std::int64_t>(a.bytes->size());
  std::error_code ec;
  const auto n = fs::file_size(a.caminho, ec);
  return ec ? -1 : static_cast<std::int64_t>(n);
}

// Blocking: the whole file, as a string or a byte vector.
template <typename R>
R lerInteiro(const std::string& caminho) {
  gchar* dados = nullptr;
  gsize n = 0;
  GError* erro = nullptr;
  if (!g_file_get_contents(caminho.c_str(), &dados, &n, &erro)) {
    std::string motivo = erro ? erro->message : caminho;
    g_clear_error(&erro);
    throw std::runtime_error(motivo);
  }
  using Unidade = typename R::value_type;
  R r(reinterpret_cast<const Unidade*>(dados), reinterpret_cast<const Unidade*>(dados) + n);
  g_free(dados);
  return r;
}

// A document's bytes in memory, or read on a worker.
base::Tarefa<std::shared_ptr<const std::string>> lerBytes(const ArquivoDeEntrada& a) {
  if (a.bytes) co_return std::make_shared<const std::string>(a.bytes->begin(), a.bytes->end());
  auto ler = [caminho = a.caminho] { return std::make_shared<const std::string>(lerInteiro<std::string>(caminho)); };
  auto lidos = co_await base::emTrabalhador(std::move(ler));
  co_return lidos;
}

// The name's own extension as written, with its dot; a kind known by its
// whole name (Dockerfile) gets it in lower case so it is still read as text.
std::string sufixoDe(const std::string& nome, const std::string& extensao) {
  const auto ponto = nome.rfind('.');
  if (ponto != std::string::npos && ponto > 0 && nome.size() - ponto - 1 == extensao.size())
    return nome.substr(ponto);
  return "." + extensao;
}

ExtratorRemoto::Conta contaDaCasa(AppState& estado) {
  ExtratorRemoto::Conta c;
  const ProviderProfile* casa = projetosRemotos(estado).provedorDaCasa();
  if (!casa) return c;
  c.enderecoDaCasa = casa->baseUrl;
  c.chave = [&estado, id = casa->id()]() { return provedoresEMotores(estado).keyOf(id); };
  c.geracaoDaConta = [&estado]() { return nucleo(estado).store.geracaoDaConta(); };
  return c;
}

bool lidoNoServidor(const std::string& extensao) {
  return extensao == "pdf" || extensao == "doc" || extensao == "xls";
}

// The last share of a large file is let go on a worker: unmapping 20 MB
// costs the main loop most of a frame.
base::Tarefa<void> soltarNoTrabalhador(std::shared_ptr<const std::string> bytes) {
  if (!bytes || bytes.use_count() > 1 || bytes->size() < (1u << 20)) co_return;
  auto soltar = [b = std::move(bytes)]() mutable { b.reset(); };
  co_await base::emTrabalhador(std::move(soltar));
}

// An image's bytes, read on a worker straight into the buffer the compaction takes.
base::Tarefa<std::vector<std::uint8_t>> bytesDaImagem(const ArquivoDeEntrada& a) {
  if (a.bytes) co_return *a.bytes;
  auto ler = [caminho = a.caminho] { return lerInteiro<std::vector<std::uint8_t>>(caminho); };
  auto lidos = co_await base::emTrabalhador(std::move(ler));
  co_return lidos;
}

} // namespace

bool ehExtensaoDeImagem(const std::string& extensao) {
  static const char* const tipos[] = {"jpg", "jpeg", "png", "webp", "gif"};
  return std::any_of(std::begin(tipos), std::end(tipos), [&](const char* e) { return extensao == e; });
}

base::Tarefa<std::vector<ContentPart>> _guardarImagens(std::vector<ArquivoDeEntrada> arquivos, AvisoDosAnexos aviso) {
  std::vector<ContentPart> partes;
  for (const auto& a : arquivos) {
    if (tamanhoDe(a) > kTeto) {
      aviso(acimaDoTeto(a.nome), true);
      continue;
    }
    auto leitura = bytesDaImagem(a);
    std::vector<std::uint8_t> bytes = co_await std::move(leitura);
    if (static_cast<std::int64_t>(bytes.size()) > kTeto) {
      aviso(acimaDoTeto(a.nome), true);
      continue;
    }
    // An undecodable picture ends the batch: the callers report it.
    auto guardar = imagem_compacta::guardarImagemCompactada(std::move(bytes));
    ImagemSalva salva = co_await std::move(guardar);
    partes.push_back(ContentPart::image("image/jpeg", salva.caminho));
  }
  co_return partes;
}

base::Tarefa<std::vector<ContentPart>> _guardarDocumentos(AppState& estado, std::vector<ArquivoDeEntrada> arquivos,
                                                          AvisoDosAnexos aviso, std::function<bool()> aindaValido) {
  auto valido = [&] { return !aindaValido || aindaValido(); };
  std::vector<ContentPart> partes;
  try {
    const fs::path pasta = biblioteca::pastaDasMidias("documentos");
    for (const auto& a : arquivos) {
      if (!valido()) co_return std::vector<ContentPart>{};
      const std::string extensao = Documentos::extensaoDe(a.nome);
      if (documentos::extensaoRecusada(extensao)) {
        aviso(a.nome + ": " + t("tipo de arquivo não suportado") + ".", true);
        continue;
      }
      const std::int64_t tamanho = tamanhoDe(a);
      if (tamanho > kTeto) {
        aviso(acimaDoTeto(a.nome), true);
        continue;
      }
      gchar* uuid = g_uuid_string_random();
      const std::string destino = (pasta / (std::string(uuid) + sufixoDe(a.nome, extensao))).string();
      g_free(uuid);

      auto leitura = lerBytes(a);
      std::shared_ptr<const std::string> bytes = co_await std::move(leitura);
      if (!valido()) co_return std::vector<ContentPart>{};
      if (static_cast<std::int64_t>(bytes->size()) > kTeto) {
        aviso(acimaDoTeto(a.nome), true);
        continue;
      }
      auto gravar = [destino, bytes] { biblioteca::gravarNoDisco(destino, *bytes); };
      co_await base::emTrabalhador(std::move(gravar));

      auto extrair = [bytes, nome = a.nome] { return documentos::lerBytes(*bytes, nome); };
      LeituraDoc lida = co_await base::emTrabalhador(std::move(extrair));
      if (!valido()) co_return std::vector<ContentPart>{};
      bool doServidor = false;

      if ((lida.erro || base::aparar(lida.texto).empty()) && projetosRemotos(estado).provedorDaCasa() &&
          lidoNoServidor(extensao)) {
        aviso(a.nome + ": " + t("lendo no servidor..."), false);
        auto remota = ExtratorRemoto::ler(contaDaCasa(estado), *bytes, a.nome);
        LeituraDoc resposta = co_await std::move(remota);
        if (!valido()) co_return std::vector<ContentPart>{};
        if (!resposta.erro && !base::aparar(resposta.texto).empty()) {
          lida = std::move(resposta);
          doServidor = true;
        }
      }
      const bool lido = !lida.erro && !base::aparar(lida.texto).empty();
      std::optional<std::string> motivo;
      if (doServidor) motivo = "lido no servidor";
      else if (!lido) motivo = lida.erro.value_or("o arquivo não tem texto dentro");
      if (lido) {
        auto gravarTexto = [alvo = destino + ".txt", texto = std::move(lida.texto)] {
          biblioteca::gravarNoDisco(alvo, texto);
        };
        co_await base::emTrabalhador(std::move(gravarTexto));
      }
      partes.push_back(ContentPart(ContentPart::Campos{.type = "doc",
                                                       .path = destino,
                                                       .mime = Documentos::mimeDe(a.nome),
                                                       .storage = "local",
                                                       .nome = a.nome,
                                                       .tamanho = static_cast<std::int64_t>(bytes->size()),
                                                       .lido = lido,
                                                       .motivo = motivo}));
      if (!lido) aviso(a.nome + ": " + t(*motivo), false);
      auto soltar = soltarNoTrabalhador(std::move(bytes));
      co_await std::move(soltar);
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    aviso(std::string(t("Não consegui ler o arquivo")) + ": " + e.what(), true);
  }
  co_return partes;
}

base::Tarefa<std::vector<ContentPart>> separarEGuardar(AppState& estado, std::vector<ArquivoDeEntrada> arquivos,
                                                       AvisoDosAnexos aviso, std::function<bool()> aindaValido) {
  if (aindaValido && !aindaValido()) co_return std::vector<ContentPart>{};
  std::vector<ArquivoDeEntrada> imagens, documentos;
  for (auto& a : arquivos)
    (ehExtensaoDeImagem(Documentos::extensaoDe(a.nome)) ? imagens : documentos).push_back(std::move(a));
  auto guardarImagens = _guardarImagens(std::move(imagens), aviso);
  std::vector<ContentPart> partes = co_await std::move(guardarImagens);
  auto guardarDocumentos = _guardarDocumentos(estado, std::move(documentos), aviso, std::move(aindaValido));
  std::vector<ContentPart> docs = co_await std::move(guardarDocumentos);
  partes.insert(partes.end(), docs.begin(), docs.end());
  co_return partes;
}

namespace {

std::vector<ArquivoDeEntrada> comoArquivos(const std::vector<std::string>& caminhos) {
  std::vector<ArquivoDeEntrada> r;
  for (const auto& c : caminhos) r.push_back(ArquivoDeEntrada{.caminho = c, .nome = fs::path(c).filename().string()});
  return r;
}

} // namespace

base::Tarefa<std::vector<ContentPart>> anexarArquivos(AppState& estado, GtkWidget*, AvisoDosAnexos aviso) {
  try {
    auto escolha = SelecaoDeArquivos::instance().escolher(
        PedidoDeSelecao{.titulo = t("Anexar arquivos"), .varios = true, .grupos = {GrupoDeTipos{t("Arquivos"), {}}}});
    std::vector<std::string> caminhos = co_await std::move(escolha);
    if (caminhos.empty()) co_return std::vector<ContentPart>{};
    auto guardar = separarEGuardar(estado, comoArquivos(caminhos), aviso);
    std::vector<ContentPart> partes = co_await std::move(guardar);
    co_return partes;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    aviso(std::string(t("Não consegui abrir o seletor de arquivos")) + ": " + e.what(), true);
  }
  co_return std::vector<ContentPart>{};
}

base::Tarefa<std::vector<ContentPart>> anexarImagens(GtkWidget* janela, AvisoDosAnexos aviso, bool daCamera) {
  try {
    if (daCamera) {
      auto tirar = tirarFotoDaCamera(janela);
      const std::optional<std::string> foto = co_await std::move(tirar);
      if (!foto) co_return std::vector<ContentPart>{};
      // The photo is copied into the library; its own folder goes either way.
      struct Apagar {
        fs::path pasta;
        ~Apagar() {
          std::error_code ec;
          fs::remove_all(pasta, ec);
        }
      } apagar{fs::path(*foto).parent_path()};
      auto guardar = _guardarImagens(comoArquivos({*foto}), aviso);
      std::vector<ContentPart> partes = co_await std::move(guardar);
      co_return partes;
    }
    auto escolha = SelecaoDeArquivos::instance().escolher(PedidoDeSelecao{
        .titulo = t("Escolher imagens"),
        .varios = true,
        .grupos = {GrupoDeTipos{t("Imagens"), {"image/jpeg", "image/png", "image/webp", "image/gif"}}}});
    std::vector<std::string> caminhos = co_await std::move(escolha);
    if (caminhos.size() > kImagensDaGaleria) caminhos.resize(kImagensDaGaleria);
    if (caminhos.empty()) co_return std::vector<ContentPart>{};
    auto guardar = _guardarImagens(comoArquivos(caminhos), aviso);
    std::vector<ContentPart> partes = co_await std::move(guardar);
    co_return partes;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    aviso(std::string(t(daCamera ? "Não consegui abrir a câmera" : "Não consegui abrir o seletor de arquivos")) + ": " +
          e.what(),
          true);
  }
  co_return std::vector<ContentPart>{};
}

} // namespace zerezi
