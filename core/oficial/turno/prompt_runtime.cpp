#include "core/oficial/turno/prompt_runtime.hpp"

#include <algorithm>
#include <cctype>

#include "base/texto.hpp"
#include "llm/transportes/llm_transport.hpp"

namespace zerezi::runtime_oficial {

namespace {

bool mimeAceitoPeloRuntime(const std::string& mime) {
  return mime == "image/jpeg" || mime == "image/png" || mime == "image/webp" || mime == "image/gif";
}

} // namespace

SelecaoDeImagens imagensDoTurno(const std::vector<OutMessage>& mensagens) {
  SelecaoDeImagens s;
  std::vector<std::pair<std::size_t, const ImagemAnexada*>> aceitas;
  for (std::size_t i = 0; i < mensagens.size(); ++i) {
    for (const auto& img : mensagens[i].images) {
      // Other types would need converting first; they are left out and the prompt says so.
      if (img.base64.empty() || !mimeAceitoPeloRuntime(img.mime)) ++s.naoEnviadas[i];
      else aceitas.emplace_back(i, &img);
    }
  }
  const std::size_t pular = aceitas.size() > 8 ? aceitas.size() - 8 : 0;
  for (std::size_t k = 0; k < aceitas.size(); ++k) {
    const auto [i, img] = aceitas[k];
    if (k < pular) {
      ++s.naoEnviadas[i];
      continue;
    }
    std::string rotulo = "Imagem " + std::to_string(s.imagens.size() + 1);
    s.imagens.push_back({img->base64, img->mime, rotulo});
    s.rotulos[i].push_back(std::move(rotulo));
  }
  return s;
}

std::map<std::size_t, int> contarImagens(const std::vector<OutMessage>& mensagens) {
  std::map<std::size_t, int> r;
  for (std::size_t i = 0; i < mensagens.size(); ++i) {
    if (!mensagens[i].images.empty()) r[i] = static_cast<int>(mensagens[i].images.size());
  }
  return r;
}

std::string systemComAprovacao(const std::optional<std::string>& system, bool modoCodigo, bool aprovar) {
  std::string r = system.value_or("");
  if (!modoCodigo || !aprovar) return r;
  return r + "\n\nAs ferramentas nativas estão em somente leitura. Para qualquer gravação, edição ou remoção, use as "
             "ferramentas do servidor zerezi_zerezi_arquivos. O aplicativo pede a aprovação e salva o checkpoint "
             "antes de gravar. Não tente escrever por shell ou contornar esta política. Leia o arquivo novamente "
             "após a aprovação.";
}

std::string prompt(const std::vector<OutMessage>& mensagens, const std::string& system,
                   const std::map<std::size_t, int>& naoEnviadas,
                   const std::map<std::size_t, std::vector<std::string>>& rotulos) {
  std::vector<std::string> blocos;
  if (!base::aparar(system).empty()) blocos.push_back("[INSTRUÇÃO DO ZEREZI]\n" + system);
  for (std::size_t i = 0; i < mensagens.size(); ++i) {
    std::vector<std::string> linhas;
    if (std::string t = base::aparar(mensagens[i].content); !t.empty()) linhas.push_back(std::move(t));
    if (auto it = rotulos.find(i); it != rotulos.end() && !it->second.empty()) {
      const bool uma = it->second.size() == 1;
      std::string juntos;
      for (const auto& r : it->second) juntos += (juntos.empty() ? "" : ", ") + r;
      linhas.push_back(std::string("[") + (uma ? "imagem anexada" : "imagens anexadas") + " nesta mensagem: " + juntos +
                       " — " + (uma ? "enviada" : "enviadas") + " junto com este pedido, na mesma ordem]");
    }
    if (auto it = naoEnviadas.find(i); it != naoEnviadas.end() && it->second > 0) {
      const bool uma = it->second == 1;
      linhas.push_back("[" + std::to_string(it->second) + " " + (uma ? "imagem anexada" : "imagens anexadas") +
                       " nesta mensagem não " + (uma ? "foi reenviada" : "foram reenviadas") +
                       " agora; se precisar dela, peça para a pessoa mandar de novo]");
    }
    if (linhas.empty()) continue;
    std::string bloco = "[";
    for (char c : mensagens[i].role) bloco += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    bloco += "]";
    for (const auto& l : linhas) bloco += "\n" + l;
    blocos.push_back(std::move(bloco));
  }
  std::string r;
  for (const auto& b : blocos) r += (r.empty() ? "" : "\n\n") + b;
  return r;
}

std::string extensaoDeImagem(const std::string& mime) {
  if (mime == "image/png") return "png";
  if (mime == "image/webp") return "webp";
  if (mime == "image/gif") return "gif";
  return "jpg";
}

} // namespace zerezi::runtime_oficial
