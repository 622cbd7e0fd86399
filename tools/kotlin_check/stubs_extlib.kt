// The package extlib of the bundle graphs (tests/fixtures/bundle_graphs), which a Kotlin bundle
// leaves outside and imports by name: its exports as the Kotlin side of it would declare them.
package extlib

val ref: String = ""
fun other(): String = ""
