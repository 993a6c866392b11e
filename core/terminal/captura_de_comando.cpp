#include "core/terminal/captura_de_comando.hpp"

#include "core/terminal/unidades_utf16.hpp"

namespace zerezi {

namespace u16 = terminal_utf16;

void CapturaDeComando::write(std::string_view pedaco) {
  if (pedaco.empty()) return;
  const std::size_t n = u16::unidades(pedaco);
  recebidos_ += n;
  if (pedaco.find("rc=") != std::string_view::npos && aviso) {
    auto a = std::move(aviso);
    aviso = nullptr;
    a();
  }

  {
    const std::size_t de = n > kJanelaRecente ? u16::inicioDoSufixo(pedaco, kJanelaRecente) : 0;
    const std::string_view ultimo = pedaco.substr(de);
    const std::size_t u = de == 0 ? n : u16::unidades(ultimo);
    recentes_.push_back({std::string(ultimo), u});
    tamanhoRecente_ += u;
    while (recentes_.size() >= 2 && tamanhoRecente_ - recentes_.front().unidades >= kJanelaRecente) {
      tamanhoRecente_ -= recentes_.front().unidades;
      recentes_.pop_front();
    }
  }

  std::string_view resto = pedaco;
  std::size_t unidadesDoResto = n;
  if (fim_.empty() && tamanhoDoInicio_ < metade()) {
    const std::size_t espaco = metade() - tamanhoDoInicio_;
    if (n <= espaco) {
      inicio_.append(pedaco);
      tamanhoDoInicio_ += n;
      return;
    }
    const std::size_t corte = u16::bytesDoPrefixo(pedaco, espaco);
    const std::size_t tomadas = u16::unidades(pedaco.substr(0, corte));
    inicio_.append(pedaco.substr(0, corte));
    tamanhoDoInicio_ += tomadas;
    resto = pedaco.substr(corte);
    unidadesDoResto = n - tomadas;
  }
  if (unidadesDoResto > metade()) {
    resto = resto.substr(u16::inicioDoSufixo(resto, metade()));
    unidadesDoResto = u16::unidades(resto);
    fim_.clear();
    deslocamento_ = 0;
    puladasDoPrimeiro_ = 0;
    tamanhoDoFim_ = 0;
    cortado_ = true;
  }
  juntarAoFim(std::string(resto), unidadesDoResto);
}

void CapturaDeComando::juntarAoFim(std::string resto, std::size_t unidades) {
  if (resto.empty()) return;
  fim_.push_back({std::move(resto), unidades});
  tamanhoDoFim_ += unidades;
  while (tamanhoDoFim_ > metade()) {
    const std::size_t excesso = tamanhoDoFim_ - metade();
    Pedaco& primeiro = fim_.front();
    const std::string_view vivo = std::string_view(primeiro.texto).substr(deslocamento_);
    const std::size_t unidadesVivas = primeiro.unidades - puladasDoPrimeiro_;
    cortado_ = true;
    if (excesso < unidadesVivas) {
      // Never start on the second half of a pair: a four-byte character goes whole.
      std::size_t i = 0;
      std::size_t puladas = 0;
      while (puladas < excesso && i < vivo.size()) {
        const auto c = static_cast<unsigned char>(vivo[i]);
        puladas += u16::unidadesDoInicio(c);
        i += u16::bytesDoInicio(c);
      }
      deslocamento_ += i;
      puladasDoPrimeiro_ += puladas;
      tamanhoDoFim_ -= puladas;
    } else {
      tamanhoDoFim_ -= unidadesVivas;
      fim_.pop_front();
      deslocamento_ = 0;
      puladasDoPrimeiro_ = 0;
    }
  }
}

std::string CapturaDeComando::cauda() const {
  std::string junto;
  for (const auto& p : recentes_) junto += p.texto;
  return junto.substr(u16::inicioDoSufixo(junto, kCauda));
}

std::string CapturaDeComando::toString() const {
  std::string texto = inicio_;
  if (cortado_) texto += "\n[... " + std::to_string(recebidos_) + " caracteres no total; miolo cortado ...]\n";
  bool primeiro = true;
  for (const auto& p : fim_) {
    texto.append(primeiro ? std::string_view(p.texto).substr(deslocamento_) : std::string_view(p.texto));
    primeiro = false;
  }
  return texto;
}

} // namespace zerezi
