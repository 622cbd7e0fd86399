// The package lib of a module artifact that the page-component tests name (kivModulesArtifacts:
// the component card of package lib, whose default slot hands LibCardDefaultSlotData).
package lib

open class LibCardDefaultSlotData : stubs.SlotData()
